"""The humanoid clips as pose functions of the clip's progress u (0..1).

A pose maps a bone to its rotation (x, y, z) in degrees (z turns first, then x, then y) and
"hips@pos" to the hips' offset from rest. The rest pose stands with the arms stretched out to
the sides; left is +x, forward +z. On the arms z lowers them (left -, right +), x swings them
(negative = forward) and y bends the elbow (forward: right +, left -). On the legs negative x
swings forward and positive x on the lower leg bends the knee.
"""
import math

TAU = 2.0 * math.pi


def ease(u):
    u = max(0.0, min(1.0, u))
    return u * u * (3.0 - 2.0 * u)


def lerp(a, b, t):
    return a + (b - a) * t


def seg(u, points):
    """Piecewise eased value through [(u, value), ...]."""
    if u <= points[0][0]:
        return points[0][1]
    for (u0, v0), (u1, v1) in zip(points, points[1:]):
        if u <= u1:
            return lerp(v0, v1, ease((u - u0) / (u1 - u0) if u1 > u0 else 1.0))
    return points[-1][1]


def arms(pose, left=(0, 0, 0), right=(0, 0, 0), lower=74.0):
    """Arm pose from (swing, bend, spread) per side: swing < 0 forward, bend > 0 at the elbow,
    spread > 0 away from the body; the arms hang at `lower` degrees."""
    sw, bd, sp = left
    pose["upperarm.l"] = (sw, 0.0, -(lower - sp))
    pose["lowerarm.l"] = (0.0, -bd, 0.0)
    sw, bd, sp = right
    pose["upperarm.r"] = (sw, 0.0, lower - sp)
    pose["lowerarm.r"] = (0.0, bd, 0.0)
    return pose


def legs(pose, left=(0, 0), right=(0, 0)):
    """Leg pose from (swing, knee) per side: swing < 0 forward, knee > 0 bent."""
    pose["upperleg.l"] = (left[0], 0.0, 0.0)
    pose["lowerleg.l"] = (left[1], 0.0, 0.0)
    pose["foot.l"] = (-left[1] * 0.3 - left[0] * 0.4, 0.0, 0.0)
    pose["upperleg.r"] = (right[0], 0.0, 0.0)
    pose["lowerleg.r"] = (right[1], 0.0, 0.0)
    pose["foot.r"] = (-right[1] * 0.3 - right[0] * 0.4, 0.0, 0.0)
    return pose


def base(hold):
    """The standing pose every clip starts from; `hold` bends the weapon arm."""
    p = {"hips@pos": (0.0, 0.0, 0.0), "spine": (0, 0, 0), "chest": (0, 0, 0), "head": (0, 0, 0)}
    arms(p, (-8, 25, 4), (-12, hold, 4))
    legs(p)
    return p


def idle(hold):
    def pose(u):
        b = math.sin(u * TAU)
        p = base(hold)
        p["chest"] = (1.5 * b, 0, 0)
        p["head"] = (-1.5 * b, 4 * math.sin(u * TAU + 1.0), 0)
        p["hips@pos"] = (0.0, -0.008 * (1 + b), 0.0)
        arms(p, (-8 + 2 * b, 25 + 3 * b, 5 + b), (-12 + 2 * b, hold + 3 * b, 5 + b))
        return p
    return pose


def walk(hold, run=False):
    amp, knee, arm = (40.0, 75.0, 40.0) if run else (28.0, 40.0, 24.0)

    def pose(u):
        ph = u * TAU
        s = math.sin(ph)
        p = base(hold)
        lift = max(0.0, math.sin(ph + 1.6))
        lift_r = max(0.0, math.sin(ph + math.pi + 1.6))
        legs(p, (-amp * s, knee * lift), (amp * s, knee * lift_r))
        p["hips@pos"] = (0.0, (0.05 if run else 0.025) * abs(math.cos(ph)), 0.0)
        lean = 12.0 if run else 3.0
        p["spine"] = (lean, 6.0 * s, 0)
        p["chest"] = (0, -9.0 * s, 0)
        p["head"] = (-lean * 0.7, 3.0 * s, 0)
        arms(p, (arm * s - (10 if run else 4), 40 if run else 22, 6),
             (-arm * s - (10 if run else 6), max(hold, 50 if run else 0), 6))
        return p
    return pose


def chop(hold):
    def pose(u):
        p = base(hold)
        raise_ = seg(u, [(0, 0), (0.3, 1), (0.5, -0.25), (0.75, -0.2), (1, 0)])
        sw = -10 - 150 * max(0.0, raise_) + 60 * min(0.0, raise_)
        arms(p, (-20, 40, 10), (sw, lerp(hold, 30, abs(raise_)), 8))
        p["chest"] = (seg(u, [(0, 0), (0.3, -8), (0.5, 14), (1, 0)]),
                      seg(u, [(0, 0), (0.3, 25), (0.5, -20), (1, 0)]), 0)
        legs(p, (-18 * seg(u, [(0, 0), (0.4, 1), (1, 0)]), 15), (12 * seg(u, [(0, 0), (0.4, 1),
                                                                              (1, 0)]), 20))
        return p
    return pose


def stab(hold):
    def pose(u):
        p = base(hold)
        back = seg(u, [(0, 0), (0.3, 1), (0.45, -1), (0.7, -1), (1, 0)])
        arms(p, (-10, 30, 15), (25 * back if back > 0 else -85 * -back,
                                lerp(hold, 100, back) if back > 0 else lerp(hold, 5, -back), 6))
        p["spine"] = (-6 * back if back > 0 else 12 * -back, 18 * back, 0)
        legs(p, (-30 * max(0, -back), 20 * max(0, -back)), (15 * max(0, -back), 10))
        p["hips@pos"] = (0.0, -0.04 * max(0, -back), 0.12 * max(0, -back))
        return p
    return pose


def spin(hold):
    def pose(u):
        p = base(hold)
        turn = 360.0 * seg(u, [(0, 0), (0.15, -0.05), (0.75, 1), (1, 1)])
        p["spine"] = (8, turn, 0)
        out = seg(u, [(0, 0), (0.15, 1), (0.8, 1), (1, 0)])
        arms(p, (-30 * out, 20, 10 + 55 * out), (-50 * out, lerp(hold, 20, out), 10 + 60 * out))
        legs(p, (-15 * out, 30 * out), (15 * out, 30 * out))
        p["hips@pos"] = (0.0, -0.06 * out, 0.0)
        return p
    return pose


def block(hold):
    def pose(u):
        p = base(hold)
        up = seg(u, [(0, 0), (0.2, 1), (0.85, 1), (1, 0)])
        arms(p, (-75 * up - 8, 25 + 70 * up, 4), (-12 - 20 * up, hold, 4))
        p["spine"] = (10 * up, -15 * up, 0)
        legs(p, (-20 * up, 35 * up), (20 * up, 35 * up))
        p["hips@pos"] = (0.0, -0.07 * up, 0.0)
        return p
    return pose


def cast_shoot(hold):
    def pose(u):
        p = base(hold)
        push = seg(u, [(0, 0), (0.35, -0.4), (0.55, 1), (0.8, 1), (1, 0)])
        f = max(0.0, push)
        arms(p, (-8 - 82 * f + 20 * min(0, push), lerp(25, 10, f), 4 + 8 * f),
             (-12 - 80 * f, lerp(hold, 12, f), 4 + 8 * f))
        p["spine"] = (8 * f - 6 * max(0, -push), 0, 0)
        legs(p, (-15 * f, 15 * f), (10 * f, 10 * f))
        return p
    return pose


def cast_long(hold):
    def pose(u):
        p = base(hold)
        up = seg(u, [(0, 0), (0.4, 1), (0.65, 1), (0.8, -0.3), (1, 0)])
        f = max(0.0, up)
        arms(p, (-8 - 150 * f + 70 * min(0, up), 25 - 10 * f, 4 + 20 * f),
             (-12 - 150 * f + 70 * min(0, up), lerp(hold, 15, f), 4 + 20 * f))
        p["spine"] = (-10 * f + 20 * max(0, -up), 0, 0)
        p["head"] = (-15 * f, 0, 0)
        p["hips@pos"] = (0.0, 0.03 * f, 0.0)
        return p
    return pose


def cast_raise(hold):
    def pose(u):
        p = base(hold)
        up = seg(u, [(0, 0), (0.35, 1), (0.8, 1), (1, 0)])
        arms(p, (-8 - 60 * up, 25 + 30 * up, 4 + 30 * up), (-12 - 165 * up, lerp(hold, 10, up),
                                                               4 + 10 * up))
        p["head"] = (-20 * up, 0, 0)
        p["chest"] = (-6 * up, 0, 0)
        return p
    return pose


def shoot(hold):
    def pose(u):
        p = base(hold)
        aim = seg(u, [(0, 0), (0.25, 1), (0.8, 1), (1, 0)])
        draw = seg(u, [(0, 0), (0.25, 0.2), (0.55, 1), (0.62, 0.1), (1, 0)])
        arms(p, (-8 - 62 * aim, 25 + 40 * aim, 4), (-12 - 70 * aim, lerp(hold, 70 + 50 * draw, aim),
                                                    4 - 4 * aim))
        p["spine"] = (0, -20 * aim, 0)
        p["head"] = (0, 18 * aim, 0)
        legs(p, (-12 * aim, 10 * aim), (12 * aim, 10 * aim))
        return p
    return pose


def dodge(hold):
    def pose(u):
        p = base(hold)
        j = seg(u, [(0, 0), (0.15, -0.3), (0.45, 1), (0.75, 0.2), (1, 0)])
        back = seg(u, [(0, 0), (0.2, 0), (0.6, 1), (1, 1)])
        p["hips@pos"] = (0.0, 0.25 * max(0.0, j) - 0.08 * max(0.0, -j), -0.9 * back)
        p["spine"] = (-18 * max(0.0, j) + 15 * max(0.0, -j), 0, 0)
        legs(p, (-45 * max(0.0, j), 70 * max(0.0, j) + 30 * max(0, -j)),
             (-30 * max(0.0, j), 80 * max(0.0, j) + 30 * max(0, -j)))
        arms(p, (-30 * j, 40, 30 * max(0, j)), (-30 * j, hold, 30 * max(0, j)))
        return p
    return pose


def hit(hold):
    def pose(u):
        p = base(hold)
        k = seg(u, [(0, 0), (0.18, 1), (1, 0)])
        p["spine"] = (-14 * k, 6 * k, 0)
        p["chest"] = (-8 * k, 0, 4 * k)
        p["head"] = (-18 * k, -10 * k, 0)
        arms(p, (10 * k - 8, 25 + 30 * k, 4 + 25 * k), (10 * k - 12, hold + 20 * k, 4 + 25 * k))
        p["hips@pos"] = (0.0, -0.03 * k, -0.08 * k)
        return p
    return pose


def death(hold, hip_height, lying):
    def pose(u):
        p = base(hold)
        fall = seg(u, [(0, 0), (0.15, -0.1), (0.75, 1), (0.85, 0.96), (1, 1)])
        knees = seg(u, [(0, 0), (0.3, 1), (0.75, 0.3), (1, 0.25)])
        p["hips"] = (-88 * max(0.0, fall), 0, 6 * fall)
        p["hips@pos"] = (0.0, (lying - hip_height) * max(0.0, fall) - 0.12 * knees * (1 - fall),
                         -0.25 * max(0.0, fall))
        p["head"] = (-10 * fall, 15 * fall, 0)
        legs(p, (-20 * knees, 60 * knees), (-10 * knees, 45 * knees))
        arms(p, (-40 * fall, 20 + 10 * fall, 4 + 50 * fall), (-30 * fall, hold * (1 - fall),
                                                              4 + 60 * fall))
        return p
    return pose


def add_humanoid_clips(model, hold=20.0, hip_height=0.5, lying=0.2):
    """Every clip the game's humanoid figures play (the skills' too)."""
    model.clip("Idle", 2.4, idle(hold))
    model.clip("Walking_A", 0.9, walk(hold))
    model.clip("Running_A", 0.62, walk(hold, run=True))
    model.clip("Death_A", 1.3, death(hold, hip_height, lying), loop=False)
    model.clip("Hit_A", 0.45, hit(hold), loop=False)
    model.clip("1H_Melee_Attack_Chop", 0.8, chop(hold), loop=False)
    model.clip("1H_Melee_Attack_Stab", 0.75, stab(hold), loop=False)
    model.clip("2H_Melee_Attack_Spin", 0.95, spin(hold), loop=False)
    model.clip("Block", 0.9, block(hold), loop=False)
    model.clip("Spellcast_Shoot", 0.8, cast_shoot(hold), loop=False)
    model.clip("Spellcast_Long", 1.3, cast_long(hold), loop=False)
    model.clip("Spellcast_Raise", 1.1, cast_raise(hold), loop=False)
    model.clip("2H_Ranged_Shoot", 0.9, shoot(hold), loop=False)
    model.clip("Dodge_Backward", 0.8, dodge(hold), loop=False)
