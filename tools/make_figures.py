#!/usr/bin/env python3
"""Writes the game's figure models as binary glTF: the hero and villager builds, the bony
monsters with their hand weapons, boar, fox, horse, dragon, and the gear (extra and ornate
weapons, pauldrons, head pieces, slot pieces). Every model is built here from simple shapes;
nothing is downloaded. Standard library only.

    python3 tools/make_figures.py <assets folder> [--list]

Prints one line per file with its triangle count (not with --quiet); --list prints the paths
only.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from figures import beasts, gear, humanoid  # noqa: E402


def models():
    out = []
    for name in ("Knight", "Mage", "Rogue_Hooded", "Barbarian"):
        out.append(("chars/%s.glb" % name, lambda n=name: humanoid.hero(n)))
    out.append(("chars/Skeleton_Minion.glb", lambda: humanoid.skeleton_monster("Skeleton_Minion",
                                                                               False)))
    out.append(("chars/Skeleton_Warrior.glb",
                lambda: humanoid.skeleton_monster("Skeleton_Warrior", True)))
    out.append(("chars/Skeleton_Blade.glb", lambda: humanoid.hand_weapon("Skeleton_Blade",
                                                                         "blade")))
    out.append(("chars/Skeleton_Axe.glb", lambda: humanoid.hand_weapon("Skeleton_Axe", "axe")))
    out.append(("animals/boar.glb", lambda: beasts.quadruped(beasts.BOAR)))
    out.append(("animals/animal_fox.glb", lambda: beasts.quadruped(beasts.FOX)))
    out.append(("animals/horse.glb", lambda: beasts.quadruped(beasts.HORSE)))
    out.append(("animals/dragon.glb", beasts.dragon))
    return out


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    if "--list" in sys.argv:
        for path, _ in models():
            print(path)
        for path, _ in gear.all_gear():
            print(path)
        return 0
    jobs = [(p, make()) for p, make in models()] + gear.all_gear()
    for path, model in jobs:
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        model.write(full + ".tmp")
        os.replace(full + ".tmp", full)
        if "--quiet" not in sys.argv:
            print("%-34s %6d triangles" % (path, model.triangles()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
