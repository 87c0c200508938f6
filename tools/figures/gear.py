"""Extra weapons, the ornate weapons and the worn pieces (pauldrons, head pieces, slot pieces).

Weapons are written in the hand bone's frame turned half round about the up axis (the game turns
them back when it hangs them beside the model's own weapon). Pieces are written about their
anchor: the game places them at the anchor in the figure's rest space and scales them.
"""
import math

from . import humanoid as hu
from .gltf import Mesh, Model

HAND = (-0.8, 1.12, 0.0)  # the right hand bone's head in the humanoid rest pose


def _into_hand(p):
    return (HAND[0] - p[0], p[1] - HAND[1], HAND[2] - p[2])


def _turned_round(n):
    return (-n[0], n[1], -n[2])


def weapon_file(mesh, glow=None):
    """A model whose first mesh is the weapon, moved into the hand frame and turned round."""
    model = Model(mesh.name)
    mesh.move(_into_hand, _turned_round)
    model.attach(mesh, None, model.material("weapon", metallic=0.55, roughness=0.4))
    if glow:
        g, colour = glow
        g.move(_into_hand, _turned_round)
        model.attach(g, None, model.material("gem", color=colour, emission=colour))
    return model


def mace(name, ornate=False):
    m = Mesh(name)
    o = (-0.84, 1.11, 0.0)
    m.rod((o[0], o[1], o[2] - 0.1), (o[0], o[1], o[2] + 0.62), 0.03, 0.03, hu.LEATHER if not ornate
          else (0.3, 0.2, 0.35), seg=6)
    head = (o[0], o[1], o[2] + 0.7)
    m.ball(head, 0.13 if ornate else 0.11, hu.STEEL if not ornate else hu.GOLD, seg=10, rings=6)
    for a in range(6 if ornate else 4):
        t = math.radians(60 * a if ornate else 90 * a)
        d = (math.sin(t), 0.0, math.cos(t))
        at = (head[0] + d[0] * 0.1, head[1] + d[2] * 0.1, head[2])
        m.rod(at, (head[0] + d[0] * 0.22, head[1] + d[2] * 0.22, head[2]), 0.04, 0.0,
              hu.STEEL, seg=5)
    m.rod((head[0], head[1], head[2] + 0.1), (head[0], head[1], head[2] + 0.24), 0.04, 0.0,
          hu.STEEL, seg=5)
    return m


def orb(name, ornate=False):
    m = Mesh(name)
    o = (-0.84, 1.11, 0.0)
    m.rod((o[0], o[1], o[2] - 0.05), (o[0], o[1], o[2] + 0.22), 0.035, 0.05, hu.GOLD, seg=6)
    for a in range(4):
        t = math.radians(90 * a + 45)
        m.rod((o[0], o[1], o[2] + 0.2), (o[0] + 0.09 * math.sin(t), o[1] + 0.09 * math.cos(t),
                                         o[2] + 0.36), 0.02, 0.012, hu.GOLD, seg=4)
    g = Mesh(name + "_Gem")
    g.ball((o[0], o[1], o[2] + 0.36), 0.13 if ornate else 0.11, (0.5, 0.7, 1.0), seg=10, rings=6)
    if ornate:
        g.ring((o[0], o[1], o[2] + 0.36), 0.2, 0.015, (0.8, 0.5, 1.0), turn=(60, 0, 20), seg=14)
    return m, g


def longbow(name, ornate=False):
    """Held upright in the hand, the string toward the body."""
    m = Mesh(name)
    o = (-0.84, 1.11, 0.0)
    wood = (0.55, 0.36, 0.18) if not ornate else (0.3, 0.18, 0.36)
    n = 7
    half = 0.72 if not ornate else 0.78
    pts = []
    for i in range(n + 1):
        t = -1.0 + 2.0 * i / n
        pts.append((o[0] - 0.2 * (1 - t * t) + 0.05, o[1], o[2] + half * t))
    for a, b in zip(pts, pts[1:]):
        m.rod(a, b, 0.03, 0.03, wood, seg=5, caps=False)
    m.rod(pts[0], pts[-1], 0.006, 0.006, hu.WHITE, seg=3, caps=False)
    if ornate:
        for p in (pts[0], pts[-1]):
            m.ball(p, 0.05, hu.GOLD, seg=6, rings=4)
    m.block((o[0] - 0.15, o[1], o[2]), (0.06, 0.07, 0.16), hu.LEATHER)
    return m


def ornate_sword(name):
    m = hu.sword(name, blade=(0.85, 0.88, 0.95), guard=hu.GOLD, length=0.95)
    o = (-0.84, 1.11, 0.0)
    for s in (1, -1):
        m.rod((o[0], o[1] + s * 0.13, o[2] + 0.12), (o[0], o[1] + s * 0.24, o[2] + 0.26), 0.03,
              0.0, hu.GOLD, seg=5)
    m.ball((o[0], o[1], o[2] + 0.13), (0.05, 0.06, 0.05), (0.7, 0.3, 1.0), seg=6, rings=4)
    return m


def ornate_axe(name):
    m = hu.axe(name, length=0.95, head=(0.82, 0.84, 0.9))
    o = (-0.84, 1.11, 0.0)
    m.block((o[0], o[1] + 0.1, o[2] + 0.85), (0.045, 0.2, 0.12), hu.GOLD)
    m.rod((o[0], o[1], o[2] + 0.95), (o[0], o[1], o[2] + 1.1), 0.04, 0.0, hu.GOLD, seg=5)
    return m


def ornate_staff(name):
    m = hu.staff(name, length=1.75)
    o = (-0.84, 1.11, 0.0)
    top = (o[0], o[1], o[2] + 1.25)
    m.ring((top[0], top[1], top[2] + 0.1), 0.17, 0.02, hu.GOLD, turn=(90, 0, 0), seg=14)
    for a in range(3):
        t = math.radians(120 * a)
        m.rod((top[0], top[1], top[2] - 0.1), (top[0] + 0.17 * math.sin(t),
                                               top[1] + 0.17 * math.cos(t), top[2] + 0.1), 0.015,
              0.015, hu.GOLD, seg=4)
    return m


def ornate_wand(name):
    m = hu.wand(name)
    o = (-0.84, 1.11, 0.0)
    for a in range(3):
        t = math.radians(120 * a)
        m.rod((o[0], o[1], o[2] + 0.38), (o[0] + 0.07 * math.sin(t), o[1] + 0.07 * math.cos(t),
                                          o[2] + 0.5), 0.012, 0.0, hu.GOLD, seg=4)
    return m


def ornate_bow(name):
    return longbow(name, ornate=True)


# ---- worn pieces, about their anchors ----

def pauldron(name, side, colour, trim, spikes=False, layers=2):
    m = Mesh(name)
    s = 1 if side == "l" else -1
    c = (s * -0.075, 0.06, 0.0)
    m.ball(c, (0.14, 0.1, 0.13), colour, seg=7, rings=4)
    for i in range(1, layers):
        m.ball((c[0] + s * 0.03 * i, c[1] - 0.06 * i, c[2]), (0.14, 0.07, 0.13), colour, seg=8,
               rings=3)
    m.ring((c[0], c[1] - 0.02, c[2]), 0.12, 0.015, trim, seg=8, sides=3, turn=(0, 0, s * 20))
    if spikes:
        for dz in (-0.05, 0.05):
            m.rod((c[0], c[1] + 0.08, c[2] + dz), (c[0] + s * 0.06, c[1] + 0.2, c[2] + dz), 0.03,
                  0.0, trim, seg=5)
    return m


def crest(name):
    m = Mesh(name)
    for i in range(5):
        z = -0.2 + 0.1 * i
        h = 0.22 - 0.03 * abs(i - 1.5)
        m.block((0, -0.22 + h / 2, z - 0.02), (0.04, h, 0.1), (0.75, 0.15, 0.12),
                turn=(-10 * (i - 2), 0, 0))
    m.block((0, -0.25, 0.0), (0.07, 0.05, 0.5), hu.GOLD)
    return m


def halo(name):
    m = Mesh(name)
    m.ring((0, -0.556, 0.111), 0.31, 0.02, hu.GOLD, turn=(90, 0, 0), seg=16, sides=3)
    for a in range(8):
        t = math.radians(45 * a)
        m.ball((0.31 * math.sin(t), -0.556 + 0.31 * math.cos(t), 0.111), 0.03, (1.0, 0.85, 0.5),
               seg=5, rings=3)
    return m


def circlet(name):
    m = Mesh(name)
    m.ring((0, -0.17, -0.05), 0.285, 0.018, hu.GOLD, turn=(-6, 0, 0), seg=16, sides=3)
    m.ball((0, -0.15, 0.235), (0.04, 0.05, 0.02), (0.3, 0.9, 0.5), seg=6, rings=4)
    return m


def slot_piece(kind):
    """The modelled slot pieces (from rarity 3): finer than the primitive ones."""
    m = Mesh("slot_" + kind)
    metal, trim = (0.85, 0.86, 0.92), hu.GOLD
    if kind == "cuff":
        m.rod((0, -0.08, 0), (0, 0.08, 0), 0.11, 0.1, metal, seg=7, caps=False)
        m.ring((0, -0.07, 0), 0.112, 0.012, trim, seg=7, sides=3)
        m.ring((0, 0.07, 0), 0.104, 0.012, trim, seg=7, sides=3)
    elif kind == "belt":
        m.ring((0, 0, 0), 0.435, 0.035, metal, seg=12, sides=3, squash=(1, 0.8, 0.93))
        m.block((0, 0, 0.41), (0.14, 0.12, 0.05), trim)
        m.ball((0, 0, 0.44), 0.03, (0.8, 0.3, 0.9), seg=5, rings=3)
    elif kind == "knee":
        m.ball((0, 0, 0), (0.13, 0.11, 0.06), metal, seg=7, rings=4)
        m.rod((0, 0.0, 0.04), (0, 0.0, 0.1), 0.03, 0.0, trim, seg=5)
    else:  # boot
        m.rod((0, -0.085, 0), (0, 0.085, 0), 0.14, 0.135, metal, seg=8, caps=False)
        m.ring((0, 0.08, 0), 0.142, 0.018, trim, seg=8, sides=3)
        m.block((0, 0.0, 0.13), (0.06, 0.1, 0.03), trim)
    return m


def piece_file(mesh, steel=True):
    model = Model(mesh.name)
    model.attach(mesh, None, model.material("piece", metallic=0.55 if steel else 0.0,
                                            roughness=0.4 if steel else 0.8))
    return model


def all_gear():
    """(relative path, model) of every gear file."""
    out = []
    out.append(("gear/weapon_mace.glb", weapon_file(mace("Mace"))))
    body, gem = orb("Orb")
    out.append(("gear/weapon_orb.glb", weapon_file(body, (gem, (0.45, 0.7, 1.0)))))
    out.append(("gear/weapon_longbow.glb", weapon_file(longbow("Longbow"))))
    out.append(("gear/weapon_epic_sword.glb", weapon_file(ornate_sword("EpicSword"))))
    out.append(("gear/weapon_epic_staff.glb", weapon_file(ornate_staff("EpicStaff"))))
    out.append(("gear/weapon_epic_bow.glb", weapon_file(ornate_bow("EpicBow"))))
    out.append(("gear/weapon_epic_axe.glb", weapon_file(ornate_axe("EpicAxe"))))
    out.append(("gear/weapon_epic_wand.glb", weapon_file(ornate_wand("EpicWand"))))
    out.append(("gear/weapon_epic_mace.glb", weapon_file(mace("EpicMace", ornate=True))))
    body, gem = orb("EpicOrb", ornate=True)
    out.append(("gear/weapon_epic_orb.glb", weapon_file(body, (gem, (0.8, 0.45, 1.0)))))
    looks = {"warrior": ((0.78, 0.8, 0.86), hu.GOLD, True, 3),
             "mage": ((0.45, 0.28, 0.62), hu.GOLD, False, 2),
             "ranger": ((0.4, 0.3, 0.2), (0.45, 0.6, 0.3), False, 2)}
    for cls, (colour, trim, spikes, layers) in looks.items():
        for side in ("l", "r"):
            name = "%s_leg_pauldron_%s" % (cls, side)
            out.append(("gear/%s.glb" % name,
                        piece_file(pauldron(name, side, colour, trim, spikes, layers))))
    out.append(("gear/warrior_leg_crest.glb", piece_file(crest("warrior_leg_crest"), False)))
    out.append(("gear/mage_leg_halo.glb", piece_file(halo("mage_leg_halo"))))
    out.append(("gear/ranger_leg_circlet.glb", piece_file(circlet("ranger_leg_circlet"))))
    for kind in ("cuff", "boot", "belt", "knee"):
        out.append(("gear/slot_%s.glb" % kind, piece_file(slot_piece(kind))))
    return out
