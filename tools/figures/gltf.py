"""Mesh building and .glb writing for the figure generator (standard library only).

A `Mesh` gathers triangles from unit shapes placed by 4x4 matrices, each vertex carrying a colour
and the one bone it follows (rigid skinning: every shape moves with its bone, and ball joints
cover the seams). A `Model` holds bones, meshes, nodes and clips and writes one binary glTF file.
"""
import json
import math
import struct

# ---- small matrix and quaternion helpers (row-major 4x4 as nested lists) ----


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def identity():
    return [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]


def translate(x, y, z):
    m = identity()
    m[0][3], m[1][3], m[2][3] = x, y, z
    return m


def scale(x, y=None, z=None):
    y = x if y is None else y
    z = x if z is None else z
    m = identity()
    m[0][0], m[1][1], m[2][2] = x, y, z
    return m


def rot(axis, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    m = identity()
    if axis == "x":
        m[1][1], m[1][2], m[2][1], m[2][2] = c, -s, s, c
    elif axis == "y":
        m[0][0], m[0][2], m[2][0], m[2][2] = c, s, -s, c
    else:
        m[0][0], m[0][1], m[1][0], m[1][1] = c, -s, s, c
    return m


def chain(*ms):
    """Matrices applied right to left, as written: chain(T, R, S) scales first."""
    out = identity()
    for m in ms:
        out = mat_mul(out, m)
    return out


def apply(m, p):
    return tuple(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3] for i in range(3))


def normal_matrix(m):
    a = [[m[i][j] for j in range(3)] for i in range(3)]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    inv = [[0.0] * 3 for _ in range(3)]
    for i in range(3):
        for j in range(3):
            r = [k for k in range(3) if k != j]
            c = [k for k in range(3) if k != i]
            minor = a[r[0]][c[0]] * a[r[1]][c[1]] - a[r[0]][c[1]] * a[r[1]][c[0]]
            inv[i][j] = ((-1) ** (i + j)) * minor / det
    # inverse transpose: inv[i][j] holds the inverse's (i, j); transpose it
    return [[inv[j][i] for j in range(3)] for i in range(3)]


def apply_normal(n3, v):
    x = sum(n3[0][k] * v[k] for k in range(3))
    y = sum(n3[1][k] * v[k] for k in range(3))
    z = sum(n3[2][k] * v[k] for k in range(3))
    length = math.sqrt(x * x + y * y + z * z) or 1.0
    return (x / length, y / length, z / length)


def quat_euler(x=0.0, y=0.0, z=0.0):
    """Rotation Ry(y) * Rx(x) * Rz(z) in degrees as glTF's (x, y, z, w): z turns first."""
    def q(axis, deg):
        h = math.radians(deg) / 2.0
        s = math.sin(h)
        v = {"x": (s, 0.0, 0.0), "y": (0.0, s, 0.0), "z": (0.0, 0.0, s)}[axis]
        return (v[0], v[1], v[2], math.cos(h))

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return (aw * bx + ax * bw + ay * bz - az * by,
                aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw,
                aw * bw - ax * bx - ay * by - az * bz)
    return mul(mul(q("y", y), q("x", x)), q("z", z))


# ---- unit shapes: (vertices, normals, triangles) ----


def sphere_shape(seg=10, rings=6):
    verts, norms, tris = [], [], []
    for r in range(rings + 1):
        phi = math.pi * r / rings
        for s in range(seg + 1):
            th = 2.0 * math.pi * s / seg
            v = (math.sin(phi) * math.sin(th), math.cos(phi), math.sin(phi) * math.cos(th))
            verts.append(v)
            norms.append(v)
    for r in range(rings):
        for s in range(seg):
            a = r * (seg + 1) + s
            b = a + seg + 1
            if r > 0:
                tris.append((a, b, a + 1))
            if r < rings - 1:
                tris.append((a + 1, b, b + 1))
    return verts, norms, tris


def cylinder_shape(r0=1.0, r1=1.0, seg=10, caps=True):
    """From y = 0 (radius r0) to y = 1 (radius r1)."""
    verts, norms, tris = [], [], []
    slope = r0 - r1
    for s in range(seg + 1):
        th = 2.0 * math.pi * s / seg
        sx, sz = math.sin(th), math.cos(th)
        n = (sx, slope, sz)
        ln = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2)
        n = (n[0] / ln, n[1] / ln, n[2] / ln)
        verts += [(sx * r0, 0.0, sz * r0), (sx * r1, 1.0, sz * r1)]
        norms += [n, n]
    for s in range(seg):
        a = 2 * s
        tris += [(a, a + 2, a + 1), (a + 1, a + 2, a + 3)]
    if caps:
        for y, r, ny in ((0.0, r0, -1.0), (1.0, r1, 1.0)):
            if r <= 0.0:
                continue
            centre = len(verts)
            verts.append((0.0, y, 0.0))
            norms.append((0.0, ny, 0.0))
            for s in range(seg):
                th = 2.0 * math.pi * s / seg
                verts.append((math.sin(th) * r, y, math.cos(th) * r))
                norms.append((0.0, ny, 0.0))
            for s in range(seg):
                a, b = centre + 1 + s, centre + 1 + (s + 1) % seg
                tris.append((centre, a, b) if ny > 0 else (centre, b, a))
    return verts, norms, tris


def box_shape():
    verts, norms, tris = [], [], []
    faces = [((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
             ((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1))]
    for n, u, v in faces:
        base = len(verts)
        for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            verts.append(tuple(0.5 * (n[i] + du * u[i] + dv * v[i]) for i in range(3)))
            norms.append(n)
        tris += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    return verts, norms, tris


def torus_shape(radius=1.0, tube=0.2, seg=12, sides=4):
    """A ring about the y axis."""
    verts, norms, tris = [], [], []
    for s in range(seg + 1):
        th = 2.0 * math.pi * s / seg
        cx, cz = math.sin(th), math.cos(th)
        for k in range(sides + 1):
            ph = 2.0 * math.pi * k / sides
            n = (cx * math.cos(ph), math.sin(ph), cz * math.cos(ph))
            verts.append((cx * radius + n[0] * tube, n[1] * tube, cz * radius + n[2] * tube))
            norms.append(n)
    for s in range(seg):
        for k in range(sides):
            a = s * (sides + 1) + k
            b = a + sides + 1
            tris += [(a, b, a + 1), (a + 1, b, b + 1)]
    return verts, norms, tris


SHAPES = {}

# Low-detail copies carry this suffix: the same shapes with about half the segments, drawn instead
# of the full mesh when the figure is farther than a few metres away. Skinned meshes and the
# pieces hung under bones (weapons, shields, hats, capes, worn pieces) have them.
LOD_SUFFIX = "_LOD1"


def shape_key(name, *args):
    return (name,) + args


def shape(name, *args):
    key = shape_key(name, *args)
    if key not in SHAPES:
        SHAPES[key] = {"sphere": sphere_shape, "cylinder": cylinder_shape, "box": box_shape,
                       "torus": torus_shape}[name](*args)
    return SHAPES[key]


def outside_factor(key):
    """Per-axis scale (x, y, z) that lays a coarse round shape's faces outside the round it stands
    for, where its corners would otherwise cut inside: a piece worn over another (a helm over
    the head) keeps covering it from afar."""
    name = key[0]
    if name == "sphere":
        h, v = 1.0 / math.cos(math.pi / key[1]), 1.0 / math.cos(math.pi / (2 * key[2]))
        return (h, v, h)
    if name == "cylinder":
        h = 1.0 / math.cos(math.pi / key[3])
        return (h, 1.0, h)
    return (1.0, 1.0, 1.0)


def fewer_segments(key):
    """The key of the same shape with fewer segments (boxes stay as they are)."""
    def cut(n, least, share=0.55):
        return max(least, int(round(n * share)))
    name = key[0]
    if name == "sphere":
        return (name, cut(key[1], 5), cut(key[2], 3, 0.6))
    if name == "cylinder":
        return (name, key[1], key[2], cut(key[3], 4), key[4])
    if name == "torus":
        return (name, key[1], key[2], cut(key[3], 6), key[4])
    return key


class Mesh:
    """Triangles with per-vertex colour and one bone each (or none for rigid attachments)."""

    def __init__(self, name):
        self.name = name
        self.pos, self.nrm, self.col, self.bone, self.idx = [], [], [], [], []
        self.parts = []  # (shape key, matrix, colour, bone): what the low-detail copy repeats
        self.moves = []  # (position, normal) functions applied after the parts, repeated too

    def add(self, shp, m, color, bone=0):
        verts, norms, tris = shp if isinstance(shp[0], list) else shape(*shp)
        self.parts.append((shp, m, color, bone))
        n3 = normal_matrix(m)
        base = len(self.pos)
        for v, n in zip(verts, norms):
            self.pos.append(apply(m, v))
            self.nrm.append(apply_normal(n3, n))
            self.col.append((color[0], color[1], color[2], 1.0))
            self.bone.append(bone)
        # A mirroring matrix turns faces inside out; flip the winding back.
        det = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
        for a, b, c in tris:
            self.idx.append((base + a, base + c, base + b) if det < 0 else
                            (base + a, base + b, base + c))

    # Convenience placements. Rotations are (x, y, z) degrees applied z, then x, then y.
    def ball(self, at, radii, color, bone=0, turn=(0, 0, 0), seg=8, rings=5):
        r = radii if isinstance(radii, (tuple, list)) else (radii, radii, radii)
        self.add(shape_key("sphere", seg, rings), chain(translate(*at), _turn(turn), scale(*r)),
                 color, bone)

    def block(self, at, size, color, bone=0, turn=(0, 0, 0)):
        self.add(shape_key("box"), chain(translate(*at), _turn(turn), scale(*size)), color, bone)

    def rod(self, start, end, r0, r1, color, bone=0, seg=7, caps=True):
        """A tapered cylinder from one point to another."""
        d = [end[i] - start[i] for i in range(3)]
        length = math.sqrt(sum(c * c for c in d)) or 1e-6
        self.add(shape_key("cylinder", r0 / max(r0, r1), r1 / max(r0, r1), seg, caps),
                 chain(translate(*start), _align_y(d), scale(max(r0, r1), length, max(r0, r1))),
                 color, bone)

    def ring(self, at, radius, tube, color, bone=0, turn=(0, 0, 0), seg=12, sides=4,
             squash=(1, 1, 1)):
        self.add(shape_key("torus", 1.0, tube / radius, seg, sides),
                 chain(translate(*at), _turn(turn), scale(radius * squash[0], radius * squash[1],
                                                          radius * squash[2])), color, bone)

    def move(self, position, normal=None):
        """Moves every vertex built so far (and turns its normal)."""
        self.moves.append((position, normal))
        self.pos = [position(p) for p in self.pos]
        if normal:
            self.nrm = [normal(n) for n in self.nrm]

    def triangles(self):
        return len(self.idx)

    def low_detail(self, outside=False):
        """The same shapes with fewer segments, named with LOD_SUFFIX; with `outside` their faces
        lie outside the rounds (see outside_factor)."""
        lod = Mesh(self.name + LOD_SUFFIX)
        for shp, m, color, bone in self.parts:
            if isinstance(shp[0], list):
                lod.add(shp, m, color, bone)
                continue
            fewer = fewer_segments(shp)
            lod.add(fewer, chain(m, scale(*outside_factor(fewer))) if outside else m, color, bone)
        for position, normal in self.moves:
            lod.move(position, normal)
        return lod


def _turn(t):
    return chain(rot("y", t[1]), rot("x", t[0]), rot("z", t[2]))


def _align_y(d):
    """A rotation taking +y onto direction d."""
    length = math.sqrt(sum(c * c for c in d))
    x, y, z = d[0] / length, d[1] / length, d[2] / length
    # axis = y cross d, angle = acos(y . d)
    ax, az = z, -x
    s = math.sqrt(ax * ax + az * az)
    if s < 1e-8:
        return identity() if y > 0 else rot("x", 180)
    ax, az = ax / s, az / s
    a = math.acos(max(-1.0, min(1.0, y)))
    c, sn, t = math.cos(a), math.sin(a), 1 - math.cos(a)
    m = identity()
    m[0][0], m[0][1], m[0][2] = t * ax * ax + c, -sn * az, t * ax * az
    m[1][0], m[1][1], m[1][2] = sn * az, c, -sn * ax
    m[2][0], m[2][1], m[2][2] = t * ax * az, sn * ax, t * az * az + c
    return m


# ---- the model and its file ----

FLOAT, USHORT, UINT = 5126, 5123, 5125


class Model:
    """Bones (with rest positions in model space and no rest rotation), meshes skinned to them or
    hung under a bone, and clips sampled from pose functions."""

    def __init__(self, name):
        self.name = name
        self.bones = []  # (name, parent index or -1, model-space head)
        self.skinned = []  # Mesh
        self.attached = []  # (Mesh, bone name, material key, translation)
        self.clips = []  # (name, length, fps, pose function)
        self.materials = {}  # key -> glTF material

    def bone(self, name, parent, at):
        p = self.index(parent) if parent else -1
        self.bones.append((name, p, at))
        return len(self.bones) - 1

    def index(self, name):
        for i, b in enumerate(self.bones):
            if b[0] == name:
                return i
        raise KeyError(name)

    def head(self, name):
        return self.bones[self.index(name)][2]

    def material(self, key, color=(1, 1, 1), metallic=0.0, roughness=0.8, emission=None):
        if key not in self.materials:
            m = {"name": key, "pbrMetallicRoughness": {
                "baseColorFactor": [color[0], color[1], color[2], 1.0],
                "metallicFactor": metallic, "roughnessFactor": roughness}}
            if emission:
                m["emissiveFactor"] = list(emission)
            self.materials[key] = m
        return key

    def add_skinned(self, mesh):
        self.skinned.append(mesh)
        return mesh

    def attach(self, mesh, bone, material, at=(0, 0, 0), rotation=None):
        self.attached.append((mesh, bone, material, at, rotation))
        return mesh

    def clip(self, name, length, pose, fps=15, loop=True):
        self.clips.append((name, length, fps, pose, loop))

    def triangles(self):
        return sum(m.triangles() for m in self.skinned) + sum(a[0].triangles()
                                                              for a in self.attached)

    def write(self, path):
        blob = bytearray()
        views, accessors = [], []

        def add(fmt, rows, component, kind, target=None, minmax=False):
            while len(blob) % 4:
                blob.append(0)
            offset = len(blob)
            for row in rows:
                blob.extend(struct.pack("<" + fmt, *row))
            view = {"buffer": 0, "byteOffset": offset, "byteLength": len(blob) - offset}
            if target:
                view["target"] = target
            views.append(view)
            acc = {"bufferView": len(views) - 1, "componentType": component,
                   "count": len(rows), "type": kind}
            if minmax:
                cols = list(zip(*rows))
                acc["min"] = [min(c) for c in cols]
                acc["max"] = [max(c) for c in cols]
            accessors.append(acc)
            return len(accessors) - 1

        mat_keys = list(self.materials)
        if "figure" not in self.materials:
            self.material("figure")
            mat_keys = list(self.materials)

        def primitive(mesh, material, skinned, origin=(0, 0, 0)):
            pos = [(p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]) for p in mesh.pos]
            attrs = {
                "POSITION": add("3f", pos, FLOAT, "VEC3", 34962, True),
                "NORMAL": add("3f", mesh.nrm, FLOAT, "VEC3", 34962),
                "COLOR_0": add("4f", mesh.col, FLOAT, "VEC4", 34962),
            }
            if skinned:
                attrs["JOINTS_0"] = add("4H", [(b, 0, 0, 0) for b in mesh.bone], USHORT, "VEC4",
                                        34962)
                attrs["WEIGHTS_0"] = add("4f", [(1.0, 0.0, 0.0, 0.0)] * len(mesh.bone), FLOAT,
                                         "VEC4", 34962)
            flat = [i for tri in mesh.idx for i in tri]
            return {"attributes": attrs,
                    "indices": add("I", [(i,) for i in flat], UINT, "SCALAR", 34963),
                    "material": mat_keys.index(material)}

        nodes = [{"name": self.name, "children": []}]
        meshes = []
        bone_node = []
        for i, (name, parent, at) in enumerate(self.bones):
            p_at = self.bones[parent][2] if parent >= 0 else (0.0, 0.0, 0.0)
            bone_node.append(len(nodes))
            nodes.append({"name": name,
                          "translation": [at[0] - p_at[0], at[1] - p_at[1], at[2] - p_at[2]]})
        for i, (name, parent, at) in enumerate(self.bones):
            if parent >= 0:
                nodes[bone_node[parent]].setdefault("children", []).append(bone_node[i])
            else:
                nodes[0]["children"].append(bone_node[i])
        skins = []
        if self.bones and self.skinned:
            ibm = []
            for name, parent, at in self.bones:
                ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at[0], -at[1], -at[2], 1))
            skins.append({"name": self.name + "_Skin", "joints": bone_node,
                          "inverseBindMatrices": add("16f", ibm, FLOAT, "MAT4"),
                          "skeleton": bone_node[0]})
        # Every skinned mesh also goes out as its low-detail copy.
        for mesh in self.skinned + [m.low_detail() for m in self.skinned]:
            meshes.append({"name": mesh.name, "primitives": [primitive(mesh, "figure", True)]})
            nodes[0]["children"].append(len(nodes))
            nodes.append({"name": mesh.name, "mesh": len(meshes) - 1, "skin": 0})
        for full, bone, material, at, rotation in self.attached:
            # Attached meshes are written in model space; their node sits at the bone's head. The
            # low-detail copy, where it saves triangles, hangs beside it in the same place.
            origin = self.head(bone) if bone else (0.0, 0.0, 0.0)
            lod = full.low_detail(outside=True)
            for mesh in [full] + ([lod] if lod.triangles() < full.triangles() else []):
                meshes.append({"name": mesh.name, "primitives": [primitive(mesh, material, False,
                                                                           origin)]})
                node = {"name": mesh.name, "mesh": len(meshes) - 1}
                if rotation:
                    node["rotation"] = list(rotation)
                if at != (0, 0, 0):
                    node["translation"] = list(at)
                parent = bone_node[self.index(bone)] if bone else 0
                nodes[parent].setdefault("children", []).append(len(nodes))
                nodes.append(node)

        animations = []
        for name, length, fps, pose, loop in self.clips:
            frames = max(2, int(round(length * fps)) + 1)
            times = [length * k / (frames - 1) for k in range(frames)]
            poses = [pose(t / length if length > 0 else 0.0) for t in times]
            samplers, channels = [], []
            t_acc = add("f", [(t,) for t in times], FLOAT, "SCALAR", None, True)
            used = set()
            for p in poses:
                used.update(p.keys())
            for key in sorted(used):
                bone_name, channel = ((key[:-4], "translation") if key.endswith("@pos") else
                                      (key, "rotation"))
                b = self.index(bone_name)
                values = []
                for p in poses:
                    v = p.get(key)
                    if channel == "rotation":
                        values.append(quat_euler(*v) if v else (0.0, 0.0, 0.0, 1.0))
                    else:
                        rest = self.bones[b][2]
                        parent = self.bones[b][1]
                        pr = self.bones[parent][2] if parent >= 0 else (0, 0, 0)
                        base = (rest[0] - pr[0], rest[1] - pr[1], rest[2] - pr[2])
                        d = v or (0.0, 0.0, 0.0)
                        values.append((base[0] + d[0], base[1] + d[1], base[2] + d[2]))
                fmt, kind = ("4f", "VEC4") if channel == "rotation" else ("3f", "VEC3")
                samplers.append({"input": t_acc, "output": add(fmt, values, FLOAT, kind),
                                 "interpolation": "LINEAR"})
                channels.append({"sampler": len(samplers) - 1,
                                 "target": {"node": bone_node[b], "path": channel}})
            animations.append({"name": name, "samplers": samplers, "channels": channels})

        doc = {"asset": {"version": "2.0", "generator": "wolkenzinn tools/figures"},
               "scene": 0, "scenes": [{"name": "Scene", "nodes": [0]}], "nodes": nodes,
               "meshes": meshes, "materials": [self.materials[k] for k in mat_keys],
               "accessors": accessors, "bufferViews": views,
               "buffers": [{"byteLength": len(blob)}]}
        if skins:
            doc["skins"] = skins
        if animations:
            doc["animations"] = animations
        text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
        while len(text) % 4:
            text += b" "
        while len(blob) % 4:
            blob.append(0)
        total = 12 + 8 + len(text) + 8 + len(blob)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, total))
            f.write(struct.pack("<II", len(text), 0x4E4F534A))
            f.write(text)
            f.write(struct.pack("<II", len(blob), 0x004E4942))
            f.write(bytes(blob))
