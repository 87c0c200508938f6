"""Our own figure models: heroes, villagers, monsters, animals, mounts and gear (see make_figures)."""
