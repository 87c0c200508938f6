"""Four-legged figures (boar, fox, horse) and the dragon, with their lower-case clips.

Forward is +z. Legs hang from hip joints; negative x swings a leg forward, positive x on the
lower leg bends it back. The body bone carries the trunk and everything above it.
"""
import math

from .clips import TAU, seg
from .gltf import Mesh, Model
from .humanoid import DARK, WHITE, dark, light


class Beast:
    def __init__(self, name, height, length, width, leg, coat, belly=None, head=0.3, snout=0.2,
                 neck_up=0.1, features=()):
        self.name, self.height, self.length, self.width, self.leg = (name, height, length, width,
                                                                     leg)
        self.coat, self.belly = coat, belly or light(coat, 0.3)
        self.head, self.snout, self.neck_up, self.features = head, snout, neck_up, features


def quadruped(bd):
    model = Model(bd.name)
    h, l, w = bd.height, bd.length, bd.width
    hip = h - w * 0.35
    model.bone("body", None, (0.0, hip, 0.0))
    model.bone("neck", "body", (0.0, hip + w * 0.2, l * 0.85))
    head_at = (0.0, hip + w * 0.35 + bd.neck_up + bd.head * 0.4, l + bd.head * 0.55)
    model.bone("head", "neck", head_at)
    model.bone("tail", "body", (0.0, hip + w * 0.25, -l))
    legs = {"fl": (1, 1), "fr": (-1, 1), "bl": (1, -1), "br": (-1, -1)}
    for k, (sx, sz) in legs.items():
        at = (sx * w * 0.55, hip - w * 0.1, sz * l * 0.68)
        model.bone("leg." + k, "body", at)
        model.bone("shin." + k, "leg." + k, (at[0], at[1] - bd.leg * 0.5, at[2]))
    b = model.index
    m = Mesh(bd.name + "_Body")
    m.ball((0, hip, 0), (w, w * 0.85, l * 1.05), bd.coat, b("body"), seg=12, rings=7)
    m.ball((0, hip - w * 0.25, 0.05), (w * 0.85, w * 0.6, l * 0.85), bd.belly, b("body"), seg=10,
           rings=5)
    m.ball((0, hip + w * 0.15, l * 0.7), (w * 0.92, w * 0.9, l * 0.45), bd.coat, b("body"), seg=10,
           rings=6)
    nb = b("neck")
    m.rod((0, hip + w * 0.2, l * 0.8), (0, head_at[1] - bd.head * 0.2, head_at[2] - bd.head * 0.4),
          w * 0.55, bd.head * 0.55, bd.coat, nb, seg=10)
    hb = b("head")
    hx, hy, hz = head_at
    m.ball((hx, hy, hz), (bd.head * 0.75, bd.head * 0.72, bd.head * 0.8), bd.coat, hb, seg=10,
           rings=6)
    m.rod((hx, hy - bd.head * 0.15, hz + bd.head * 0.3), (hx, hy - bd.head * 0.25,
                                                         hz + bd.head * 0.6 + bd.snout),
          bd.head * 0.45, bd.head * 0.32, dark(bd.coat, 0.12), hb, seg=10)
    m.ball((hx, hy - bd.head * 0.25, hz + bd.head * 0.62 + bd.snout), (bd.head * 0.3,
                                                                        bd.head * 0.22,
                                                                        bd.head * 0.12),
           DARK if "tusks" not in bd.features else (0.55, 0.35, 0.35), hb, seg=8, rings=4)
    for s in (1, -1):
        m.ball((s * bd.head * 0.42, hy + bd.head * 0.18, hz + bd.head * 0.5), bd.head * 0.1, DARK,
               hb, seg=6, rings=4)
        if "ears" in bd.features:
            m.rod((s * bd.head * 0.38, hy + bd.head * 0.45, hz - bd.head * 0.1),
                  (s * bd.head * 0.55, hy + bd.head * 1.25, hz - bd.head * 0.2), bd.head * 0.22,
                  0.0, dark(bd.coat, 0.2), hb, seg=5)
        if "small_ears" in bd.features:
            m.rod((s * bd.head * 0.4, hy + bd.head * 0.4, hz - bd.head * 0.2),
                  (s * bd.head * 0.7, hy + bd.head * 0.8, hz - bd.head * 0.45), bd.head * 0.2,
                  0.0, dark(bd.coat, 0.2), hb, seg=5)
        if "tusks" in bd.features:
            base = (s * bd.head * 0.3, hy - bd.head * 0.35, hz + bd.head * 0.55 + bd.snout)
            m.rod(base, (base[0] + s * 0.04, base[1] + bd.head * 0.45, base[2] + 0.02), 0.035,
                  0.0, WHITE, hb, seg=5)
    tb = b("tail")
    tail_at = model.head("tail")
    if "bushy_tail" in bd.features:
        m.ball((0, tail_at[1] - 0.02, tail_at[2] - l * 0.45), (w * 0.38, w * 0.38, l * 0.55),
               bd.coat, tb, seg=8, rings=5)
        m.ball((0, tail_at[1] - 0.04, tail_at[2] - l * 0.95), (w * 0.28, w * 0.28, l * 0.2),
               WHITE, tb, seg=6, rings=4)
    elif "horse_tail" in bd.features:
        m.rod(tail_at, (0, tail_at[1] - l * 0.9, tail_at[2] - l * 0.35), w * 0.2, w * 0.12,
              dark(bd.coat, 0.55), tb, seg=6)
    else:
        m.rod(tail_at, (0, tail_at[1] - l * 0.2, tail_at[2] - l * 0.2), w * 0.06, 0.0,
              dark(bd.coat, 0.2), tb, seg=5)
    if "mane" in bd.features:
        m.block((0, head_at[1] - 0.05, l * 0.95), (w * 0.2, w * 1.2, l * 0.35),
                dark(bd.coat, 0.55), nb, turn=(-40, 0, 0))
    if "bristles" in bd.features:
        m.block((0, hip + w * 0.8, 0.0), (w * 0.2, w * 0.3, l * 1.2), dark(bd.coat, 0.4),
                b("body"))
    if "saddle" in bd.features:
        m.block((0, hip + w * 0.82, -0.02), (w * 1.45, 0.06, l * 0.55), (0.35, 0.2, 0.1),
                b("body"), turn=(0, 0, 0))
        m.block((0, hip + w * 0.7, -0.02), (w * 2.05, w * 0.5, l * 0.45), (0.62, 0.14, 0.12),
                b("body"))
        m.block((0, hip + w * 0.9, -l * 0.25), (w * 0.9, 0.12, 0.06), (0.3, 0.17, 0.08),
                b("body"))
    for k, (sx, sz) in legs.items():
        at = model.head("leg." + k)
        knee = model.head("shin." + k)
        thick = w * (0.34 if sz > 0 else 0.4)
        m.rod(at, knee, thick, thick * 0.75, bd.coat, b("leg." + k), seg=8)
        foot = (knee[0], 0.04, knee[2])
        m.ball(knee, thick * 0.72, bd.coat, b("shin." + k), seg=6, rings=4)
        m.rod(knee, foot, thick * 0.7, thick * 0.55, dark(bd.coat, 0.1), b("shin." + k), seg=8)
        m.rod((foot[0], 0.0, foot[2] + 0.01), (foot[0], 0.08, foot[2] + 0.01), thick * 0.65,
              thick * 0.6, dark(bd.coat, 0.6), b("shin." + k), seg=8)
    model.add_skinned(m)
    add_beast_clips(model, h)
    return model


def legs_pose(p, swing, knee):
    for k, (a, kb) in zip(("fl", "fr", "bl", "br"), zip(swing, knee)):
        p["leg." + k] = (a, 0, 0)
        # Front knees bend back, hind hocks forward.
        p["shin." + k] = (kb if k[1] == "l" or k[1] == "r" and k[0] == "f" else kb, 0, 0)
    return p


def gait(amp, knee, bob, speed_lean, gallop):
    def pose(u):
        ph = u * TAU
        p = {"body@pos": (0, bob * abs(math.sin(ph)), 0), "body": (speed_lean * math.sin(2 * ph),
                                                                   0, 0)}
        off = (0, math.pi, math.pi, 0) if not gallop else (0, 0.5, math.pi, math.pi + 0.5)
        sw, kn = [], []
        for o, front in zip(off, (True, True, False, False)):
            s = math.sin(ph + o)
            sw.append(-amp * s)
            lift = max(0.0, math.sin(ph + o + 1.3))
            kn.append((knee if front else -knee) * lift)
        legs_pose(p, sw, kn)
        p["neck"] = (4 * math.sin(2 * ph), 0, 0)
        p["head"] = (-3 * math.sin(2 * ph), 0, 0)
        p["tail"] = (10 * math.sin(ph), 15 * math.sin(ph), 0)
        return p
    return pose


def add_beast_clips(model, height):
    def idle(u):
        ph = u * TAU
        p = {"body@pos": (0, -0.01 * (1 + math.sin(ph)), 0)}
        legs_pose(p, (0, 0, 0, 0), (0, 0, 0, 0))
        p["neck"] = (5 * math.sin(ph), 0, 0)
        p["head"] = (6 * math.sin(ph * 2 + 1), 15 * seg(u, [(0, 0), (0.4, 0), (0.55, 1),
                                                             (0.8, 1), (0.95, 0), (1, 0)]), 0)
        p["tail"] = (0, 20 * math.sin(ph * 2), 0)
        return p

    def attack(u):
        k = seg(u, [(0, 0), (0.3, -0.5), (0.55, 1), (1, 0)])
        p = {"body@pos": (0, 0.06 * max(0, k), 0.25 * max(0, k)), "body": (-8 * k, 0, 0)}
        legs_pose(p, (-25 * k, -25 * k, 20 * k, 20 * k), (10 * k, 10 * k, -10 * k, -10 * k))
        p["neck"] = (20 * max(0, k) - 15 * min(0, k), 0, 0)
        p["head"] = (15 * max(0, k), 0, 0)
        return p

    def hit(u):
        k = seg(u, [(0, 0), (0.2, 1), (1, 0)])
        p = {"body@pos": (0, -0.04 * k, -0.1 * k), "body": (6 * k, 0, 8 * k)}
        legs_pose(p, (0, 0, 0, 0), (10 * k, 10 * k, -10 * k, -10 * k))
        p["neck"] = (-20 * k, 0, 0)
        return p

    def death(u):
        f = seg(u, [(0, 0), (0.2, 0.1), (0.7, 1), (1, 1)])
        p = {"body@pos": (0, -height * 0.55 * f, 0), "body": (0, 0, 85 * f)}
        legs_pose(p, (-20 * f, -30 * f, 20 * f, 25 * f), (20 * f, 30 * f, -20 * f, -30 * f))
        p["neck"] = (30 * f, 0, 0)
        p["head"] = (20 * f, 0, 0)
        return p

    model.clip("idle", 2.6, idle)
    model.clip("walk", 1.0, gait(24, 35, height * 0.03, 1.5, False))
    model.clip("run", 0.55, gait(36, 55, height * 0.08, 4, True))
    model.clip("attack", 0.7, attack, loop=False)
    model.clip("hit", 0.45, hit, loop=False)
    model.clip("death", 1.1, death, loop=False)


BOAR = Beast("boar", 0.62, 0.42, 0.26, 0.32, (0.42, 0.3, 0.22), head=0.26, snout=0.14,
             neck_up=-0.06, features=("tusks", "small_ears", "bristles"))
FOX = Beast("animal_fox", 0.28, 0.2, 0.1, 0.16, (0.82, 0.42, 0.16), belly=(0.95, 0.9, 0.82),
            head=0.11, snout=0.07, neck_up=0.06, features=("ears", "bushy_tail"))
HORSE = Beast("horse", 1.11, 0.56, 0.26, 0.7, (0.42, 0.26, 0.14), belly=(0.5, 0.33, 0.2),
              head=0.2, snout=0.17, neck_up=0.22, features=("small_ears", "mane", "horse_tail",
                                                            "saddle"))


# ---- the dragon: a winged four-legged reptile that only ever appears in the air ----

def dragon():
    model = Model("dragon")
    hip = 1.1  # the saddle's top lies at the seat height the game expects (1.52)
    scale_c, belly_c, wing_c = (0.36, 0.1, 0.12), (0.85, 0.62, 0.32), (0.5, 0.14, 0.18)
    model.bone("body", None, (0, hip, 0))
    model.bone("neck", "body", (0, hip + 0.15, 0.55))
    model.bone("head", "neck", (0, hip + 0.75, 1.05))
    model.bone("tail", "body", (0, hip + 0.05, -0.6))
    model.bone("tail2", "tail", (0, hip - 0.05, -1.3))
    for s, side in ((1, "l"), (-1, "r")):
        model.bone("wing." + side, "body", (s * 0.3, hip + 0.3, 0.15))
        model.bone("wingtip." + side, "wing." + side, (s * 1.3, hip + 0.45, 0.05))
    legs = {"fl": (1, 1), "fr": (-1, 1), "bl": (1, -1), "br": (-1, -1)}
    for k, (sx, sz) in legs.items():
        at = (sx * 0.3, hip - 0.15, sz * 0.42)
        model.bone("leg." + k, "body", at)
        model.bone("shin." + k, "leg." + k, (at[0], at[1] - 0.45, at[2] + 0.05))
    b = model.index
    m = Mesh("dragon_Body")
    m.ball((0, hip, 0), (0.42, 0.4, 0.8), scale_c, b("body"), seg=12, rings=7)
    m.ball((0, hip - 0.15, 0.05), (0.34, 0.28, 0.7), belly_c, b("body"), seg=10, rings=5)
    for i in range(5):
        m.rod((0, hip + 0.36, 0.5 - 0.25 * i), (0, hip + 0.55, 0.45 - 0.25 * i), 0.07, 0.0,
              belly_c, b("body"), seg=5)
    m.rod((0, hip + 0.15, 0.55), (0, hip + 0.7, 1.0), 0.22, 0.15, scale_c, b("neck"), seg=10)
    hb = b("head")
    hx, hy, hz = model.head("head")
    m.ball((hx, hy + 0.02, hz + 0.08), (0.2, 0.18, 0.26), scale_c, hb, seg=10, rings=6)
    m.block((hx, hy - 0.04, hz + 0.36), (0.22, 0.12, 0.34), scale_c, hb)
    m.block((hx, hy - 0.13, hz + 0.3), (0.18, 0.06, 0.3), belly_c, hb)
    for s in (1, -1):
        m.rod((s * 0.1, hy + 0.12, hz), (s * 0.16, hy + 0.3, hz - 0.3), 0.05, 0.0, belly_c, hb,
              seg=5)
        m.ball((s * 0.12, hy + 0.08, hz + 0.22), 0.035, (1.0, 0.75, 0.2), hb, seg=5, rings=3)
    m.rod((0, hip + 0.05, -0.6), (0, hip - 0.05, -1.3), 0.22, 0.12, scale_c, b("tail"), seg=8)
    m.rod((0, hip - 0.05, -1.3), (0, hip - 0.1, -2.1), 0.12, 0.0, scale_c, b("tail2"), seg=8)
    m.block((0, hip - 0.1, -2.05), (0.04, 0.22, 0.22), belly_c, b("tail2"), turn=(45, 0, 0))
    for s, side in ((1, "l"), (-1, "r")):
        wb, tb = b("wing." + side), b("wingtip." + side)
        root, mid = model.head("wing." + side), model.head("wingtip." + side)
        tip = (s * 2.4, hip + 0.35, -0.15)
        m.rod(root, mid, 0.06, 0.045, scale_c, wb, seg=6)
        m.rod(mid, tip, 0.045, 0.0, scale_c, tb, seg=6)
        # The membrane: two flat panels under the arm, the inner on the wing, the outer on the tip.
        m.block(((root[0] + mid[0]) / 2, hip + 0.33, -0.25), (abs(mid[0] - root[0]), 0.025, 0.75),
                wing_c, wb)
        m.block(((mid[0] + tip[0]) / 2, hip + 0.38, -0.3), (abs(tip[0] - mid[0]), 0.02, 0.6),
                wing_c, tb, turn=(0, s * 8, 0))
    for k in legs:
        at, knee = model.head("leg." + k), model.head("shin." + k)
        m.rod(at, knee, 0.12, 0.09, scale_c, b("leg." + k), seg=8)
        foot = (knee[0], knee[1] - 0.35, knee[2] + 0.08)
        m.rod(knee, foot, 0.08, 0.06, scale_c, b("shin." + k), seg=8)
        m.ball((foot[0], foot[1], foot[2] + 0.06), (0.09, 0.05, 0.13), dark(scale_c, 0.3),
               b("shin." + k), seg=6, rings=4)
    m.block((0, hip + 0.42, -0.05), (0.5, 0.08, 0.42), (0.35, 0.2, 0.1), b("body"))
    model.add_skinned(m)

    def fly(beat_time, beat, glide):
        def pose(u):
            ph = u * TAU
            flap = math.sin(ph)
            p = {"body@pos": (0, -0.08 * flap, 0), "body": (-glide, 0, 0)}
            for s, side in ((1, "l"), (-1, "r")):
                p["wing." + side] = (0, 0, s * beat * flap)
                p["wingtip." + side] = (0, 0, s * beat * 0.6 * math.sin(ph - 0.6))
            for k in ("fl", "fr", "bl", "br"):
                p["leg." + k] = (35 + glide, 0, 0)
                p["shin." + k] = (-25 if k[0] == "f" else 30, 0, 0)
            p["neck"] = (-8 + 4 * math.sin(ph + 0.5) + glide * 0.5, 0, 0)
            p["head"] = (6 - 4 * math.sin(ph + 0.5), 0, 0)
            p["tail"] = (4 * math.sin(ph + 1.2), 6 * math.sin(ph * 0.5), 0)
            p["tail2"] = (6 * math.sin(ph + 2.0), 10 * math.sin(ph * 0.5 + 0.7), 0)
            return p
        return pose

    model.clip("idle", 1.6, fly(1.6, 34, 0))
    model.clip("walk", 1.1, fly(1.1, 40, 6))
    model.clip("run", 0.7, fly(0.7, 48, 12))
    return model
