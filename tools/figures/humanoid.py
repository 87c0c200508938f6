"""The humanoid figures: the four hero and villager builds and the two bony monsters.

All share one skeleton (stout, big-headed proportions that read well from the game's camera)
and the clips of clips.py. The body is one skinned mesh "<Name>_Body" (what armour repaints), the
head with face and hair "<Name>_Head"; weapons, shields, hats and capes hang under bones as their
own meshes, named as the game looks them up.
"""
from . import clips
from .gltf import Mesh, Model

SKIN = (0.93, 0.74, 0.6)
HAIR = (0.36, 0.22, 0.12)
DARK = (0.1, 0.08, 0.08)
WHITE = (0.95, 0.95, 0.92)
LEATHER = (0.42, 0.27, 0.15)
WOOD = (0.5, 0.32, 0.17)
STEEL = (0.72, 0.75, 0.8)
GOLD = (0.9, 0.72, 0.3)
BONE = (0.88, 0.85, 0.76)

BONES = [
    ("hips", None, (0.0, 0.5, 0.0)),
    ("spine", "hips", (0.0, 0.66, 0.0)),
    ("chest", "spine", (0.0, 0.92, 0.0)),
    ("head", "chest", (0.0, 1.26, 0.0)),
    ("upperarm.l", "chest", (0.36, 1.12, 0.0)),
    ("lowerarm.l", "upperarm.l", (0.58, 1.12, 0.0)),
    ("handslot.l", "lowerarm.l", (0.8, 1.12, 0.0)),
    ("upperarm.r", "chest", (-0.36, 1.12, 0.0)),
    ("lowerarm.r", "upperarm.r", (-0.58, 1.12, 0.0)),
    ("handslot.r", "lowerarm.r", (-0.8, 1.12, 0.0)),
    ("upperleg.l", "hips", (0.17, 0.46, 0.0)),
    ("lowerleg.l", "upperleg.l", (0.17, 0.3, 0.0)),
    ("foot.l", "lowerleg.l", (0.17, 0.12, 0.0)),
    ("upperleg.r", "hips", (-0.17, 0.46, 0.0)),
    ("lowerleg.r", "upperleg.r", (-0.17, 0.3, 0.0)),
    ("foot.r", "lowerleg.r", (-0.17, 0.12, 0.0)),
]


def skeleton(model):
    for name, parent, at in BONES:
        model.bone(name, parent, at)


def dark(c, k=0.25):
    return (c[0] * (1 - k), c[1] * (1 - k), c[2] * (1 - k))


def light(c, k=0.25):
    return (c[0] + (1 - c[0]) * k, c[1] + (1 - c[1]) * k, c[2] + (1 - c[2]) * k)


class Look:
    """What one build wears on its body."""

    def __init__(self, cloth, trim, legs, boots, arms=None, bulk=1.0, robe=False, hood=None,
                 bare_arms=False, skin=SKIN, hair=HAIR, beard=None, plate=None):
        self.cloth, self.trim, self.legs, self.boots = cloth, trim, legs, boots
        self.arms = arms or cloth
        self.bulk, self.robe, self.hood = bulk, robe, hood
        self.bare_arms, self.skin, self.hair, self.beard, self.plate = (bare_arms, skin, hair,
                                                                        beard, plate)


def body_mesh(model, name, look):
    b = model.index
    m = Mesh(name + "_Body")
    k = look.bulk
    # Torso: pelvis, belly and chest, with the trim as a collar and a belt.
    m.ball((0, 0.49, 0), (0.39 * k, 0.2, 0.29), look.legs, b("hips"), seg=10, rings=5)
    m.ball((0, 0.72, 0.0), (0.37 * k, 0.22, 0.28), look.cloth, b("spine"), seg=10, rings=5)
    m.ball((0, 0.98, 0.0), (0.4 * k, 0.27, 0.29), look.cloth, b("chest"), seg=10, rings=6)
    if look.plate:
        m.ball((0, 1.0, 0.07), (0.35 * k, 0.22, 0.24), look.plate, b("chest"), seg=10, rings=5)
    m.ring((0, 1.2, 0), 0.17, 0.05, look.trim, b("chest"), seg=10, sides=3)
    m.ring((0, 0.6, 0), 0.36 * k, 0.045, look.trim, b("spine"), seg=14, sides=3,
           squash=(1, 1, 0.8))
    m.block((0, 0.6, 0.29), (0.11, 0.09, 0.03), GOLD, b("spine"))
    if look.robe:
        # A robe widening to the ankles; it follows the hips, the legs swing inside it.
        m.rod((0, 0.6, 0), (0, 0.12, -0.02), 0.36 * k, 0.44 * k, look.cloth, b("hips"), seg=14,
              caps=False)
        m.ring((0, 0.13, -0.02), 0.435 * k, 0.03, look.trim, b("hips"), seg=14, sides=3)
    for side, s in (("l", 1), ("r", -1)):
        up, lo, hand = "upperarm." + side, "lowerarm." + side, "handslot." + side
        sleeve = look.skin if look.bare_arms else look.arms
        m.ball((s * 0.35, 1.12, 0), 0.13 * k, look.trim if not look.bare_arms else look.cloth,
               b(up), seg=10, rings=6)
        m.rod((s * 0.36, 1.12, 0), (s * 0.58, 1.12, 0), 0.095 * k, 0.082 * k, sleeve, b(up), seg=7,
              caps=False)
        m.ball((s * 0.58, 1.12, 0), 0.082 * k, sleeve, b(lo), seg=6, rings=3)
        m.rod((s * 0.58, 1.12, 0), (s * 0.78, 1.12, 0), 0.082 * k, 0.072 * k,
              look.skin if look.bare_arms else dark(look.arms, 0.1), b(lo), seg=7, caps=False)
        m.ball((s * 0.84, 1.11, 0.0), (0.085, 0.08, 0.075), look.skin, b(hand), seg=7, rings=4)
        ul, ll, ft = "upperleg." + side, "lowerleg." + side, "foot." + side
        m.rod((s * 0.17, 0.48, 0), (s * 0.17, 0.29, 0), 0.13 * k, 0.11 * k, look.legs, b(ul),
              seg=7, caps=False)
        m.ball((s * 0.17, 0.29, 0), 0.11 * k, look.legs, b(ll), seg=6, rings=3)
        m.rod((s * 0.17, 0.3, 0), (s * 0.17, 0.1, 0), 0.11 * k, 0.105, look.boots, b(ll), seg=7,
              caps=False)
        m.ball((s * 0.17, 0.07, 0.06), (0.11, 0.08, 0.17), dark(look.boots, 0.15), b(ft), seg=8,
               rings=5)
    return model.add_skinned(m)


def head_mesh(model, name, look, eyes=DARK):
    b = model.index("head")
    m = Mesh(name + "_Head")
    m.ball((0, 1.3, 0), 0.11, look.skin, b, seg=6, rings=3)
    m.ball((0, 1.62, 0.0), (0.33, 0.32, 0.31), look.skin, b, seg=12, rings=7)
    for s in (1, -1):
        m.ball((s * 0.12, 1.64, 0.27), (0.05, 0.065, 0.04), WHITE, b, seg=5, rings=3)
        m.ball((s * 0.12, 1.635, 0.298), (0.032, 0.045, 0.02), eyes, b, seg=5, rings=3)
        m.block((s * 0.12, 1.74, 0.275), (0.1, 0.025, 0.03), dark(look.hair, 0.2), b,
                turn=(0, 0, -s * 8))
        m.ball((s * 0.31, 1.6, 0.0), (0.05, 0.08, 0.06), dark(look.skin, 0.05), b, seg=5, rings=3)
    m.ball((0, 1.57, 0.31), (0.045, 0.04, 0.04), dark(look.skin, 0.08), b, seg=6, rings=4)
    m.block((0, 1.49, 0.285), (0.1, 0.018, 0.02), (0.55, 0.3, 0.28), b)
    if look.hood:
        m.ball((0, 1.66, -0.03), (0.37, 0.37, 0.36), look.hood, b, seg=12, rings=6)
        m.ball((0, 1.62, 0.2), (0.3, 0.3, 0.1), dark(look.skin, 0.45), b, seg=10, rings=6)
        m.rod((0, 1.82, -0.22), (0, 1.7, -0.5), 0.12, 0.02, look.hood, b, seg=8)
    else:
        # Hair: a cap over the back and top of the head and a fringe.
        m.ball((0, 1.7, -0.05), (0.345, 0.28, 0.31), look.hair, b, seg=10, rings=6)
        m.ball((0, 1.83, 0.16), (0.26, 0.08, 0.14), look.hair, b, seg=10, rings=5)
    if look.beard:
        m.ball((0, 1.44, 0.2), (0.24, 0.17, 0.13), look.beard, b, seg=10, rings=6)
    return model.add_skinned(m)


# ---- things in the hands (hand space: the forearm points away from the body along x; +z is up
# when the forearm is held level in front) ----

def sword(name, blade=STEEL, guard=GOLD, length=0.8):
    m = Mesh(name)
    o = (-0.84, 1.11, 0.0)
    m.rod((o[0], o[1], o[2] - 0.08), (o[0], o[1], o[2] + 0.1), 0.03, 0.03, LEATHER, seg=6)
    m.ball((o[0], o[1], o[2] - 0.1), 0.045, guard, seg=6, rings=4)
    m.block((o[0], o[1], o[2] + 0.12), (0.05, 0.26, 0.05), guard)
    m.block((o[0], o[1], o[2] + 0.14 + length / 2), (0.025, 0.1, length), blade)
    m.rod((o[0], o[1], o[2] + 0.14 + length), (o[0], o[1], o[2] + 0.24 + length), 0.05, 0.0,
          blade, seg=4, caps=False)
    return m


def axe(name, length=0.8, head=STEEL):
    m = Mesh(name)
    o = (-0.84, 1.11, 0.0)
    m.rod((o[0], o[1], o[2] - 0.12), (o[0], o[1], o[2] + length), 0.032, 0.03, WOOD, seg=6)
    at = (o[0], o[1] - 0.12, o[2] + length - 0.1)
    m.block(at, (0.04, 0.24, 0.14), head)
    m.ball((at[0], at[1] - 0.12, at[2]), (0.03, 0.06, 0.16), light(head, 0.3), seg=6, rings=4)
    if length > 1.0:
        m.block((at[0], at[1] + 0.22, at[2]), (0.04, 0.2, 0.12), head)
        m.ball((at[0], at[1] + 0.31, at[2]), (0.03, 0.05, 0.14), light(head, 0.3), seg=6, rings=4)
    return m


def staff(name, length=1.6):
    m = Mesh(name)
    o = (-0.84, 1.11, 0.0)
    m.rod((o[0], o[1], o[2] - 0.55), (o[0], o[1], o[2] + length - 0.55), 0.03, 0.035, WOOD,
          seg=6)
    top = (o[0], o[1], o[2] + length - 0.5)
    for a in (0, 120, 240):
        m.block(top, (0.025, 0.025, 0.22), GOLD, turn=(0, 0, a))
    m.ball((top[0], top[1], top[2] + 0.1), 0.1, (0.45, 0.75, 1.0), seg=7, rings=4)
    return m


def wand(name):
    m = Mesh(name)
    o = (-0.84, 1.11, 0.0)
    m.rod((o[0], o[1], o[2] - 0.06), (o[0], o[1], o[2] + 0.42), 0.025, 0.015, (0.3, 0.2, 0.35),
          seg=6)
    m.ring((o[0], o[1], o[2] + 0.06), 0.03, 0.012, GOLD, turn=(90, 0, 0), seg=8)
    m.ball((o[0], o[1], o[2] + 0.46), 0.045, (0.7, 0.5, 1.0), seg=6, rings=4)
    return m


def crossbow(name, span=0.62, stock=0.6):
    """Along the forearm, the limbs across in front of the hand."""
    m = Mesh(name)
    o = (-0.84, 1.11, 0.0)
    m.block((o[0] - stock / 2 + 0.12, o[1] + 0.04, o[2]), (stock, 0.06, 0.07), WOOD)
    front = o[0] - stock + 0.15
    m.block((front, o[1] + 0.06, o[2]), (0.05, 0.045, span), LEATHER, turn=(0, 0, 0))
    for s in (1, -1):
        m.block((front + 0.04, o[1] + 0.06, o[2] + s * span * 0.45), (0.08, 0.04, 0.08), STEEL)
    m.rod((front + 0.07, o[1] + 0.08, o[2] - span / 2), (front + 0.07, o[1] + 0.08,
                                                         o[2] + span / 2), 0.006, 0.006,
          WHITE, seg=4)
    m.block((o[0] + 0.02, o[1] - 0.06, o[2]), (0.05, 0.12, 0.05), dark(WOOD))
    return m


def shield(name, kind, face, rim=STEEL):
    """On the outside of the left forearm, its face turned away from the arm."""
    m = Mesh(name)
    c = (0.68, 1.2, 0.0)
    if kind == "round":
        m.rod((c[0], c[1] - 0.02, c[2]), (c[0], c[1] + 0.04, c[2]), 0.3, 0.3, face, seg=14)
        m.ring((c[0], c[1] + 0.04, c[2]), 0.3, 0.025, rim, seg=14)
        m.ball((c[0], c[1] + 0.06, c[2]), (0.07, 0.05, 0.07), rim, seg=8, rings=4)
    elif kind == "badge":
        m.block((c[0], c[1] + 0.01, c[2] + 0.05), (0.5, 0.05, 0.42), face)
        m.rod((c[0] - 0.25, c[1] - 0.015, c[2] - 0.13), (c[0] + 0.25, c[1] - 0.015,
                                                         c[2] - 0.13), 0.21, 0.21, face, seg=10)
        m.block((c[0], c[1] + 0.045, c[2] + 0.02), (0.08, 0.02, 0.36), GOLD)
        m.block((c[0], c[1] + 0.045, c[2] + 0.02), (0.36, 0.02, 0.08), GOLD)
    elif kind == "rect":
        m.block((c[0], c[1] + 0.01, c[2]), (0.62, 0.06, 0.44), face)
        m.block((c[0], c[1] + 0.045, c[2]), (0.66, 0.02, 0.05), rim)
        m.block((c[0], c[1] + 0.045, c[2]), (0.05, 0.02, 0.48), rim)
        m.ball((c[0], c[1] + 0.06, c[2]), (0.07, 0.05, 0.07), GOLD, seg=8, rings=4)
    else:  # spiked
        m.rod((c[0], c[1] - 0.02, c[2]), (c[0], c[1] + 0.05, c[2]), 0.34, 0.32, face, seg=8)
        m.ring((c[0], c[1] + 0.05, c[2]), 0.32, 0.03, rim, seg=8)
        m.rod((c[0], c[1] + 0.05, c[2]), (c[0], c[1] + 0.28, c[2]), 0.08, 0.0, rim, seg=6)
        for a in range(4):
            import math
            t = math.radians(45 + 90 * a)
            at = (c[0] + 0.3 * math.sin(t), c[1] + 0.05, c[2] + 0.3 * math.cos(t))
            m.rod(at, (at[0] + 0.12 * math.sin(t), at[1] + 0.06, at[2] + 0.12 * math.cos(t)),
                  0.035, 0.0, rim, seg=4)
    return m


def cape(name, color, length=0.78, width=0.62):
    """Hangs from the shoulders down the back (on the chest bone)."""
    m = Mesh(name)
    top, bottom = 1.2, 1.2 - length
    m.block((0, (top + bottom) / 2, -0.3), (width, length, 0.04), color, turn=(-8, 0, 0))
    m.block((0, top, -0.22), (width * 0.9, 0.08, 0.16), dark(color, 0.15))
    return m


def knight_helmet(name):
    m = Mesh(name)
    m.ball((0, 1.7, -0.01), (0.36, 0.34, 0.345), STEEL, seg=12, rings=6)
    m.block((0, 1.63, 0.33), (0.42, 0.05, 0.05), dark(STEEL, 0.6))
    m.block((0, 1.6, 0.33), (0.05, 0.2, 0.04), STEEL)
    m.ring((0, 1.5, 0), 0.33, 0.035, GOLD, seg=14)
    m.block((0, 2.06, -0.04), (0.05, 0.12, 0.42), (0.75, 0.15, 0.12))
    return m


def mage_hat(name, color):
    m = Mesh(name)
    m.rod((0, 1.86, 0), (0, 1.9, 0), 0.52, 0.5, color, seg=12)
    m.rod((0, 1.9, -0.02), (0, 2.2, -0.08), 0.3, 0.18, color, seg=10, caps=False)
    m.rod((0, 2.2, -0.08), (0, 2.45, -0.25), 0.18, 0.0, color, seg=10, caps=False)
    m.ring((0, 1.93, -0.02), 0.29, 0.035, GOLD, seg=12)
    return m


def barbarian_hat(name):
    m = Mesh(name)
    m.ball((0, 1.84, -0.03), (0.35, 0.2, 0.33), (0.45, 0.33, 0.22), seg=10, rings=5)
    m.ring((0, 1.8, -0.02), 0.33, 0.06, (0.6, 0.5, 0.38), seg=12)
    for s in (1, -1):
        m.rod((s * 0.3, 1.9, 0), (s * 0.48, 2.14, 0.05), 0.06, 0.0, WHITE, seg=6)
    return m


BUILDS = {
    "Knight": dict(look=Look((0.2, 0.32, 0.62), (0.78, 0.7, 0.45), (0.3, 0.3, 0.35),
                             (0.32, 0.24, 0.18), arms=(0.62, 0.65, 0.7), plate=STEEL),
                   hold=70),
    "Mage": dict(look=Look((0.42, 0.24, 0.6), GOLD, (0.3, 0.2, 0.4), (0.3, 0.22, 0.3),
                           robe=True, hair=(0.85, 0.82, 0.78), beard=(0.88, 0.86, 0.82)),
                 hold=80),
    "Rogue_Hooded": dict(look=Look((0.24, 0.4, 0.24), (0.5, 0.36, 0.2), (0.32, 0.26, 0.2),
                                   (0.28, 0.2, 0.13), hood=(0.2, 0.33, 0.2)), hold=85),
    "Barbarian": dict(look=Look((0.5, 0.3, 0.18), (0.55, 0.45, 0.35), (0.36, 0.28, 0.2),
                                (0.3, 0.2, 0.12), bulk=1.12, bare_arms=True,
                                hair=(0.6, 0.28, 0.1), beard=(0.62, 0.3, 0.1)), hold=70),
}


def hero(name):
    build = BUILDS[name]
    look = build["look"]
    model = Model(name)
    skeleton(model)
    body_mesh(model, name, look)
    head_mesh(model, name, look)
    mat = model.material("figure")
    steel = model.material("steel", metallic=0.6, roughness=0.35)
    glow = model.material("glow", emission=(0.4, 0.7, 1.0))
    if name == "Knight":
        model.attach(sword("1H_Sword"), "handslot.r", steel)
        model.attach(shield("Badge_Shield", "badge", (0.2, 0.3, 0.62)), "lowerarm.l", mat)
        model.attach(shield("Round_Shield", "round", (0.55, 0.36, 0.2)), "lowerarm.l", mat)
        model.attach(shield("Rectangle_Shield", "rect", (0.25, 0.45, 0.72)), "lowerarm.l", mat)
        model.attach(shield("Spike_Shield", "spike", (0.35, 0.1, 0.12), GOLD), "lowerarm.l",
                     steel)
        model.attach(knight_helmet("Knight_Helmet"), "head", steel)
        model.attach(cape("Knight_Cape", (0.65, 0.12, 0.12)), "chest", mat)
    elif name == "Mage":
        model.attach(staff("2H_Staff"), "handslot.r", mat)
        model.attach(wand("1H_Wand"), "handslot.r", mat)
        model.attach(mage_hat("Mage_Hat", (0.32, 0.18, 0.5)), "head", mat)
        model.attach(cape("Mage_Cape", (0.25, 0.14, 0.42), length=0.9), "chest", mat)
    elif name == "Rogue_Hooded":
        model.attach(crossbow("2H_Crossbow"), "handslot.r", mat)
        model.attach(crossbow("1H_Crossbow", span=0.42, stock=0.4), "handslot.r", mat)
        model.attach(cape("Rogue_Cape", (0.18, 0.28, 0.16), length=0.6, width=0.58), "chest", mat)
    else:
        model.attach(axe("2H_Axe", length=1.25), "handslot.r", steel)
        model.attach(axe("1H_Axe"), "handslot.r", steel)
        model.attach(barbarian_hat("Barbarian_Hat"), "head", mat)
        model.attach(cape("Barbarian_Cape", (0.45, 0.35, 0.25), length=0.7), "chest", mat)
    del glow
    clips.add_humanoid_clips(model, hold=build["hold"], hip_height=0.5, lying=0.26)
    return model


# ---- the bony monsters ----

def skeleton_monster(name, warrior):
    model = Model(name)
    skeleton(model)
    b = model.index
    k = 1.15 if warrior else 1.0
    m = Mesh(name + "_Body")
    bone_c, dark_c = BONE, dark(BONE, 0.35)
    m.ball((0, 0.52, 0), (0.22 * k, 0.1, 0.15), bone_c, b("hips"), seg=10, rings=5)
    m.rod((0, 0.55, -0.05), (0, 0.95, -0.06), 0.045, 0.045, bone_c, b("spine"), seg=6)
    for i, y in enumerate((0.8, 0.92, 1.04)):
        m.ring((0, y, 0), (0.2 + 0.03 * i) * k, 0.03, bone_c, b("chest" if y > 0.9 else "spine"),
               seg=10, squash=(1, 1, 0.75))
    m.block((0, 0.95, 0.14 * k), (0.05, 0.28, 0.04), bone_c, b("chest"))
    m.ring((0, 1.16, 0), 0.18 * k, 0.04, bone_c, b("chest"), seg=10, squash=(1.4, 1, 0.7))
    if warrior:
        m.ball((0, 1.0, 0.02), (0.3, 0.22, 0.22), (0.32, 0.3, 0.34), b("chest"))
        for s in (1, -1):
            m.ball((s * 0.34, 1.2, 0), (0.16, 0.1, 0.16), (0.4, 0.38, 0.42), b("chest"), seg=8,
                   rings=5)
        m.ring((0, 0.6, 0), 0.26, 0.05, (0.35, 0.22, 0.14), b("spine"), seg=12)
        m.rod((0, 0.62, 0.0), (0, 0.3, 0.04), 0.26, 0.3, (0.3, 0.25, 0.3), b("hips"), seg=10,
              caps=False)
    for side, s in (("l", 1), ("r", -1)):
        up, lo, hand = "upperarm." + side, "lowerarm." + side, "handslot." + side
        m.ball((s * 0.34, 1.12, 0), 0.07 * k, bone_c, b(up), seg=6, rings=4)
        m.rod((s * 0.35, 1.12, 0), (s * 0.58, 1.12, 0), 0.035 * k, 0.03 * k, bone_c, b(up), seg=6)
        m.ball((s * 0.58, 1.12, 0), 0.05 * k, dark_c, b(lo), seg=6, rings=4)
        m.rod((s * 0.58, 1.12, 0), (s * 0.79, 1.12, 0), 0.03 * k, 0.03 * k, bone_c, b(lo), seg=6)
        m.ball((s * 0.83, 1.11, 0), (0.06, 0.05, 0.05), bone_c, b(hand), seg=6, rings=4)
        ul, ll, ft = "upperleg." + side, "lowerleg." + side, "foot." + side
        m.rod((s * 0.16, 0.48, 0), (s * 0.17, 0.3, 0), 0.045 * k, 0.04 * k, bone_c, b(ul), seg=6)
        m.ball((s * 0.17, 0.29, 0), 0.055 * k, dark_c, b(ll), seg=6, rings=4)
        m.rod((s * 0.17, 0.3, 0), (s * 0.17, 0.1, 0), 0.04 * k, 0.035 * k, bone_c, b(ll), seg=6)
        m.ball((s * 0.17, 0.06, 0.06), (0.08, 0.05, 0.14), bone_c, b(ft), seg=6, rings=4)
        if warrior:
            m.rod((s * 0.17, 0.3, 0), (s * 0.17, 0.1, 0), 0.085, 0.08, (0.35, 0.33, 0.38), b(ll),
                  seg=8)
    model.add_skinned(m)
    h = Mesh(name + "_Head")
    hb = b("head")
    h.rod((0, 1.22, -0.03), (0, 1.36, -0.03), 0.04, 0.04, bone_c, hb, seg=6)
    h.ball((0, 1.6, 0.0), (0.28, 0.27, 0.28), bone_c, hb, seg=12, rings=8)
    h.block((0, 1.42, 0.13), (0.32, 0.1, 0.2), dark(bone_c, 0.1), hb)
    for s in (1, -1):
        h.ball((s * 0.11, 1.6, 0.23), (0.075, 0.08, 0.05), DARK, hb, seg=6, rings=4)
    h.ball((0, 1.5, 0.26), (0.03, 0.04, 0.03), DARK, hb, seg=5, rings=3)
    for i in range(4):
        h.block((-0.075 + 0.05 * i, 1.455, 0.235), (0.03, 0.04, 0.02), WHITE, hb)
    if warrior:
        h.ball((0, 1.7, -0.01), (0.31, 0.22, 0.31), (0.35, 0.33, 0.38), hb, seg=10, rings=5)
        for s in (1, -1):
            h.rod((s * 0.26, 1.78, 0), (s * 0.46, 2.05, 0.08), 0.07, 0.0, (0.85, 0.82, 0.7), hb,
                  seg=6)
    model.add_skinned(h)
    # The eyes glow (their own small mesh: the glow is a material of its own).
    eyes = Mesh(name + "_Eyes")
    for s in (1, -1):
        eyes.ball((s * 0.11, 1.6, 0.255), 0.035, (1.0, 0.45, 0.2), seg=6, rings=4)
    model.attach(eyes, "head", model.material("eyes", emission=(1.0, 0.4, 0.15)))
    clips.add_humanoid_clips(model, hold=60, hip_height=0.5, lying=0.18)
    return model


def hand_weapon(name, kind):
    model = Model(name)
    if kind == "blade":
        m = sword(name, blade=(0.6, 0.6, 0.58), guard=(0.35, 0.3, 0.25), length=0.62)
    else:
        m = axe(name, length=0.85, head=(0.5, 0.5, 0.52))
    # Placed as is in the hand bone's frame: move the grip to the origin.
    m.move(lambda p: (p[0] + 0.84, p[1] - 1.11, p[2]))
    model.attach(m, None, model.material("steel", metallic=0.5, roughness=0.5))
    return model
