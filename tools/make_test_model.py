#!/usr/bin/env python3
"""Writes assets/test/figure.gltf: a small skinned figure of our own for the engine's tests.

The figure has a humanoid skeleton (bone names as the game's models use them), a body mesh of
coloured boxes skinned to the bones, a sword mesh hanging under the "handslot.r" bone, and three
looping clips: "idle", "walk" and "wave". Standard library only; the buffers are embedded as
base64, so the output is one self-contained text file.

    python3 tools/make_test_model.py [output path]
"""
import base64
import json
import math
import os
import struct
import sys

# name, parent, offset from the parent joint (metres), colour of the box that hangs from it,
# box size (x, y, z) and where the box's centre sits relative to the joint.
BONES = [
    ("hips", None, (0.0, 0.95, 0.0), (0.25, 0.3, 0.55), (0.36, 0.2, 0.22), (0.0, 0.02, 0.0)),
    ("spine", "hips", (0.0, 0.12, 0.0), (0.2, 0.42, 0.75), (0.42, 0.42, 0.26), (0.0, 0.22, 0.0)),
    ("head", "spine", (0.0, 0.5, 0.0), (0.93, 0.76, 0.62), (0.26, 0.28, 0.26), (0.0, 0.16, 0.0)),
    ("upperarm.l", "spine", (0.27, 0.4, 0.0), (0.2, 0.42, 0.75), (0.12, 0.32, 0.12), (0.0, -0.15, 0.0)),
    ("lowerarm.l", "upperarm.l", (0.0, -0.3, 0.0), (0.93, 0.76, 0.62), (0.1, 0.3, 0.1), (0.0, -0.15, 0.0)),
    ("upperarm.r", "spine", (-0.27, 0.4, 0.0), (0.2, 0.42, 0.75), (0.12, 0.32, 0.12), (0.0, -0.15, 0.0)),
    ("lowerarm.r", "upperarm.r", (0.0, -0.3, 0.0), (0.93, 0.76, 0.62), (0.1, 0.3, 0.1), (0.0, -0.15, 0.0)),
    ("handslot.r", "lowerarm.r", (0.0, -0.3, 0.0), None, None, None),
    ("upperleg.l", "hips", (0.11, -0.06, 0.0), (0.3, 0.25, 0.2), (0.14, 0.42, 0.14), (0.0, -0.21, 0.0)),
    ("lowerleg.l", "upperleg.l", (0.0, -0.42, 0.0), (0.3, 0.25, 0.2), (0.12, 0.4, 0.12), (0.0, -0.2, 0.0)),
    ("foot.l", "lowerleg.l", (0.0, -0.4, 0.0), (0.18, 0.12, 0.08), (0.14, 0.08, 0.24), (0.0, -0.03, 0.05)),
    ("upperleg.r", "hips", (-0.11, -0.06, 0.0), (0.3, 0.25, 0.2), (0.14, 0.42, 0.14), (0.0, -0.21, 0.0)),
    ("lowerleg.r", "upperleg.r", (0.0, -0.42, 0.0), (0.3, 0.25, 0.2), (0.12, 0.4, 0.12), (0.0, -0.2, 0.0)),
    ("foot.r", "lowerleg.r", (0.0, -0.4, 0.0), (0.18, 0.12, 0.08), (0.14, 0.08, 0.24), (0.0, -0.03, 0.05)),
]


def quat(axis, degrees):
    """Rotation about a unit axis as glTF's (x, y, z, w)."""
    h = math.radians(degrees) / 2.0
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


X, Y, Z = (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)

# Clips: name -> length, {bone: [(time, degrees about axis, axis)]}. Every clip ends where it
# starts, so it loops without a jump.
CLIPS = {
    "idle": (2.0, {
        "spine": [(0.0, 0, X), (1.0, 4, X), (2.0, 0, X)],
        "head": [(0.0, 0, Y), (1.0, -8, Y), (2.0, 0, Y)],
        "upperarm.l": [(0.0, 6, Z), (1.0, 9, Z), (2.0, 6, Z)],
        "upperarm.r": [(0.0, -6, Z), (1.0, -9, Z), (2.0, -6, Z)],
    }),
    "walk": (1.0, {
        "upperleg.l": [(0.0, 30, X), (0.5, -30, X), (1.0, 30, X)],
        "upperleg.r": [(0.0, -30, X), (0.5, 30, X), (1.0, -30, X)],
        "lowerleg.l": [(0.0, -5, X), (0.25, -40, X), (0.5, -5, X), (0.75, -5, X), (1.0, -5, X)],
        "lowerleg.r": [(0.0, -5, X), (0.25, -5, X), (0.5, -5, X), (0.75, -40, X), (1.0, -5, X)],
        "upperarm.l": [(0.0, -25, X), (0.5, 25, X), (1.0, -25, X)],
        "upperarm.r": [(0.0, 25, X), (0.5, -25, X), (1.0, 25, X)],
    }),
    "wave": (1.6, {
        "upperarm.r": [(0.0, -150, Z), (1.6, -150, Z)],
        "lowerarm.r": [(0.0, -25, Z), (0.4, 25, Z), (0.8, -25, Z), (1.2, 25, Z), (1.6, -25, Z)],
        "head": [(0.0, 0, Z), (0.8, 6, Z), (1.6, 0, Z)],
    }),
}


def box(size, centre):
    """24 corners (4 per face) with normals and 36 indices of a box."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    cx, cy, cz = centre
    faces = [
        ((0, 0, 1), [(-hx, -hy, hz), (hx, -hy, hz), (hx, hy, hz), (-hx, hy, hz)]),
        ((0, 0, -1), [(hx, -hy, -hz), (-hx, -hy, -hz), (-hx, hy, -hz), (hx, hy, -hz)]),
        ((1, 0, 0), [(hx, -hy, hz), (hx, -hy, -hz), (hx, hy, -hz), (hx, hy, hz)]),
        ((-1, 0, 0), [(-hx, -hy, -hz), (-hx, -hy, hz), (-hx, hy, hz), (-hx, hy, -hz)]),
        ((0, 1, 0), [(-hx, hy, hz), (hx, hy, hz), (hx, hy, -hz), (-hx, hy, -hz)]),
        ((0, -1, 0), [(-hx, -hy, -hz), (hx, -hy, -hz), (hx, -hy, hz), (-hx, -hy, hz)]),
    ]
    pos, nrm, idx = [], [], []
    for n, corners in faces:
        base = len(pos)
        for c in corners:
            pos.append((c[0] + cx, c[1] + cy, c[2] + cz))
            nrm.append(n)
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nrm, idx


class Writer:
    def __init__(self):
        self.blob = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, rows, component, kind, target=None, minmax=False):
        while len(self.blob) % 4:
            self.blob.append(0)
        offset = len(self.blob)
        for row in rows:
            self.blob += struct.pack("<" + fmt, *row)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.blob) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        acc = {"bufferView": len(self.views) - 1, "componentType": component,
               "count": len(rows), "type": kind}
        if minmax:
            cols = list(zip(*rows))
            acc["min"] = [min(c) for c in cols]
            acc["max"] = [max(c) for c in cols]
        self.accessors.append(acc)
        return len(self.accessors) - 1


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "test", "figure.gltf")
    index = {name: i for i, (name, *_rest) in enumerate(BONES)}
    world = {}
    for name, parent, offset, *_ in BONES:
        p = world[parent] if parent else (0.0, 0.0, 0.0)
        world[name] = (p[0] + offset[0], p[1] + offset[1], p[2] + offset[2])

    w = Writer()
    FLOAT, USHORT, UINT = 5126, 5123, 5125

    # Body: one box per bone, placed at the bone's rest position, skinned wholly to that bone.
    pos, nrm, col, joints, weights, idx = [], [], [], [], [], []
    for name, _parent, _offset, colour, size, centre in BONES:
        if size is None:
            continue
        wp = world[name]
        bpos, bnrm, bidx = box(size, (wp[0] + centre[0], wp[1] + centre[1], wp[2] + centre[2]))
        base = len(pos)
        pos += bpos
        nrm += bnrm
        col += [colour + (1.0,)] * len(bpos)
        joints += [(index[name], 0, 0, 0)] * len(bpos)
        weights += [(1.0, 0.0, 0.0, 0.0)] * len(bpos)
        idx += [base + i for i in bidx]
    body = {
        "attributes": {
            "POSITION": w.add("3f", pos, FLOAT, "VEC3", 34962, True),
            "NORMAL": w.add("3f", nrm, FLOAT, "VEC3", 34962),
            "COLOR_0": w.add("4f", col, FLOAT, "VEC4", 34962),
            "JOINTS_0": w.add("4H", joints, USHORT, "VEC4", 34962),
            "WEIGHTS_0": w.add("4f", weights, FLOAT, "VEC4", 34962),
        },
        "indices": w.add("I", [(i,) for i in idx], UINT, "SCALAR", 34963),
        "material": 0,
    }

    # Sword in the hand bone's own space: blade pointing down along -y, a cross guard.
    spos, snrm, sidx = [], [], []
    for size, centre in [((0.05, 0.62, 0.02), (0.0, -0.36, 0.0)),
                         ((0.2, 0.04, 0.05), (0.0, -0.04, 0.0)),
                         ((0.04, 0.12, 0.04), (0.0, 0.04, 0.0))]:
        p, n, i = box(size, centre)
        base = len(spos)
        spos += p
        snrm += n
        sidx += [base + k for k in i]
    sword = {
        "attributes": {
            "POSITION": w.add("3f", spos, FLOAT, "VEC3", 34962, True),
            "NORMAL": w.add("3f", snrm, FLOAT, "VEC3", 34962),
        },
        "indices": w.add("I", [(i,) for i in sidx], UINT, "SCALAR", 34963),
        "material": 1,
    }

    # Inverse bind matrices: the rest pose has no rotation, so each is a plain translation
    # (column-major, as glTF stores matrices).
    ibm = []
    for name, *_ in BONES:
        x, y, z = world[name]
        ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -x, -y, -z, 1))
    ibm_acc = w.add("16f", ibm, FLOAT, "MAT4")

    # Node layout: 0 = "Figure" root, 1 = body mesh, 2.. = bones, last = the sword.
    bone_node = {name: 2 + i for i, (name, *_r) in enumerate(BONES)}
    nodes = [{"name": "Figure", "children": [1, bone_node["hips"]]},
             {"name": "Figure_Body", "mesh": 0, "skin": 0}]
    for name, parent, offset, *_ in BONES:
        node = {"name": name, "translation": list(offset)}
        kids = [bone_node[n] for n, p, *_r in BONES if p == name]
        if kids:
            node["children"] = kids
        nodes.append(node)
    sword_node = len(nodes)
    nodes.append({"name": "Test_Sword", "mesh": 1})
    nodes[bone_node["handslot.r"]]["children"] = [sword_node]

    animations = []
    for clip, (length, tracks) in CLIPS.items():
        samplers, channels = [], []
        for bone, keys in tracks.items():
            times = [(k[0],) for k in keys]
            values = [quat(k[2], k[1]) for k in keys]
            t_acc = w.add("f", times, FLOAT, "SCALAR", None, True)
            v_acc = w.add("4f", values, FLOAT, "VEC4")
            samplers.append({"input": t_acc, "output": v_acc, "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1,
                             "target": {"node": bone_node[bone], "path": "rotation"}})
        animations.append({"name": clip, "samplers": samplers, "channels": channels})

    doc = {
        "asset": {"version": "2.0", "generator": "wolkenzinn tools/make_test_model.py"},
        "scene": 0,
        "scenes": [{"name": "Scene", "nodes": [0]}],
        "nodes": nodes,
        "meshes": [{"name": "Figure_Body", "primitives": [body]},
                   {"name": "Test_Sword", "primitives": [sword]}],
        "materials": [
            {"name": "figure_cloth", "pbrMetallicRoughness": {
                "baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.0, "roughnessFactor": 0.8}},
            {"name": "figure_steel", "pbrMetallicRoughness": {
                "baseColorFactor": [0.62, 0.64, 0.7, 1], "metallicFactor": 0.8,
                "roughnessFactor": 0.35}},
        ],
        "skins": [{"name": "Figure_Skin", "joints": [bone_node[n] for n, *_r in BONES],
                   "inverseBindMatrices": ibm_acc, "skeleton": bone_node["hips"]}],
        "animations": animations,
        "accessors": w.accessors,
        "bufferViews": w.views,
        "buffers": [{"byteLength": len(w.blob),
                     "uri": "data:application/octet-stream;base64," +
                            base64.b64encode(bytes(w.blob)).decode("ascii")}],
    }
    os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
    with open(out_path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote", out_path)


if __name__ == "__main__":
    main()
