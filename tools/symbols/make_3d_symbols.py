#!/usr/bin/env python3
"""Writes the program's own 3D symbols as 3DI text into data/symbols/3D:
parapente.3di (a paraglider wing with its pilot, flying towards +x),
waypoint.3di (a marker pole with a flag), helicoptero.3di (the simulator's
helicopter, nose towards +x), box.3di (the wire box that marks the camera
target) and brujula.3di (the compass rose of the 3D view, north towards +y,
with an N). Object coordinates have z up and are in metres, except the
compass, which the 3D view draws at screen size. A 3DI object ends at its
first empty line, so the files hold none. Run from the repository root."""
import math
import os

OUT = os.path.join("data", "symbols", "3D")


def p(x, y, z):
    def f(v):
        v = round(v, 4)
        return ("%g" % v) if v != 0 else "0"
    return "[%s,%s,%s]" % (f(x), f(y), f(z))


def write(name, title, lines):
    text = ["; %s" % title, "; Made by tools/symbols/make_3d_symbols.py", "version=1.0"] + lines
    for line in text:
        assert line.strip(), "an empty line would end the object"
    with open(os.path.join(OUT, name), "w", newline="\r\n") as f:
        f.write("\n".join(text) + "\n")


def parapente():
    # The wing: an airfoil swept along the span, arched and tapering to the tips.
    foil = [(1.6, 0.0), (0.6, 0.38), (-0.5, 0.32), (-1.6, 0.05), (-0.5, -0.06), (0.6, -0.06), (1.6, 0.0)]
    profile = ":".join(p(x, 0, z) for x, z in foil)
    path = []
    for y, z, s in [(-6.5, -2.6, 0.55), (-5, -0.9, 0.85), (-2.5, -0.15, 1.0), (0, 0, 1.0),
                    (2.5, -0.15, 1.0), (5, -0.9, 0.85), (6.5, -2.6, 0.55)]:
        path += [p(0, y, z), "%g" % s]
    lines = [
        "SCALE=5",
        "#define PILOT=-7",
        "COLOR=(230,40,40)",
        "XTRUSION=[0,0,0]|%s|%s|1" % (profile, ":".join(path)),
        "; the underside, so the wing shows from below as well",
        "COLOR=(250,210,40)",
        "XTRUSION=[0,0,-0.02]|%s|%s|0" % (profile, ":".join(path)),
        "; lines from the wing to the pilot",
        "COLOR=(60,60,60)",
    ]
    for y, z in [(-6.3, -2.4), (-4, -0.5), (-1.5, -0.1), (1.5, -0.1), (4, -0.5), (6.3, -2.4)]:
        lines.append("LINE=%s:[0,0,PILOT+1.3]" % p(0.3, y, z))
    lines += [
        "; the pilot in the harness",
        "COLOR=(40,70,160)",
        "CYLINDER=[0,0,PILOT]:[0,0,PILOT+1.1]:0.38",
        "COLOR=(30,30,30)",
        "PRISM=[0.35,0,PILOT-0.1]:[1.1,0.8,0.3]::",
        "COLOR=(240,200,160)",
        "SPHERE=[0,0,PILOT+1.45]:0.3",
    ]
    write("parapente.3di", "Paraglider", lines)


def waypoint():
    lines = [
        "SCALE=2",
        "#define H=30",
        "COLOR=(90,90,90)",
        "DISK=[0,0,0.05]:[0,0,1]:3",
        "COLOR=(200,200,200)",
        "CYLINDER=[0,0,0]:[0,0,H]:0.6",
        "COLOR=(220,30,30)",
        "SPHERE=[0,0,H+1]:1.4",
        "; the flag, seen from both sides",
        "COLOR=(250,200,0)",
        "QUAD=[0,0,H-2]:[9,0,H-4.5]:[9,0,H-4.5]:[0,0,H-7]",
        "TRIANGLE=[0,0,H-2]:[9,0,H-4.5]:[0,0,H-7]",
    ]
    write("waypoint.3di", "Waypoint marker", lines)


def helicoptero():
    lines = [
        "SCALE=3",
        "COLOR=(30,110,60)",
        "ELIPSOID=[0,0,2.4]:[1,0,0]:[0,1,0]:4:1.6:1.5",
        "; tail boom and fin",
        "CONE=[-3,0,2.7]:[-10.5,0,3.3]:0.55:0.22",
        "QUAD=[-10,0,3.2]:[-11,0,3.2]:[-11.6,0,5]:[-10.8,0,5]",
        "; canopy",
        "COLOR=(150,200,230)",
        "ELIPSOID=[2.2,0,2.7]:[1,0,0]:[0,1,0]:1.9:1.25:1.1",
        "; skids",
        "COLOR=(50,50,50)",
        "CYLINDER=[-2.5,-1.3,0.2]:[2.8,-1.3,0.2]:0.12",
        "CYLINDER=[-2.5,1.3,0.2]:[2.8,1.3,0.2]:0.12",
        "LINE=[-1.5,-1.3,0.2]:[-1.2,-0.8,1.2]",
        "LINE=[-1.5,1.3,0.2]:[-1.2,0.8,1.2]",
        "LINE=[1.5,-1.3,0.2]:[1.2,-0.8,1.2]",
        "LINE=[1.5,1.3,0.2]:[1.2,0.8,1.2]",
        "; mast and main rotor: one blade, the other turned a quarter",
        "CYLINDER=[0,0,3.7]:[0,0,4.5]:0.18",
        "COLOR=(20,20,20)",
        "PRISM=[0,0,4.55]:[11,0.45,0.08]::",
        "PUSHTURN=[0,0,1]|90",
        "PRISM=[0,0,4.55]:[11,0.45,0.08]::",
        "POP",
        "; tail rotor",
        "COLOR=(120,120,120)",
        "DISK=[-10.9,0.3,4]:[0,1,0]:1.1",
        "DISK=[-10.9,0.31,4]:[0,-1,0]:1.1",
    ]
    write("helicoptero.3di", "Helicopter of the simulator", lines)


def box():
    s = 10
    c = [(x, y, z) for z in (-s, s) for y in (-s, s) for x in (-s, s)]
    edges = [(0, 1), (1, 3), (3, 2), (2, 0), (4, 5), (5, 7), (7, 6), (6, 4), (0, 4), (1, 5), (2, 6), (3, 7)]
    lines = ["LINEWIDTH=2", "COLOR=(255,220,0)"]
    lines += ["LINE=%s:%s" % (p(*c[a]), p(*c[b])) for a, b in edges]
    lines += ["COLOR=(255,60,0)", "SPHERE=[0,0,0]:1.5"]
    write("box.3di", "Box marking the camera target", lines)


def brujula():
    lines = [
        "; drawn at screen size: the rose is 8 units in radius",
        "COLOR=(235,235,235)",
        "DISK=[0,0,0]:[0,0,1]:8",
        "COLOR=(60,60,60)",
        "LINEWIDTH=2",
        "CIRCLE=[0,0,0.05]:[0,0,1]:8",
        "CIRCLE=[0,0,0.05]:[0,0,1]:6.5",
        "; the needle: north red, south dark",
        "COLOR=(220,0,0)",
        "TRIANGLE=[-1.2,0,0.3]:[1.2,0,0.3]:[0,7,0.3]",
        "COLOR=(50,50,50)",
        "TRIANGLE=[1.2,0,0.3]:[-1.2,0,0.3]:[0,-7,0.3]",
        "; east and west marks",
        "COLOR=(80,80,80)",
        "TRIANGLE=[0,-0.8,0.2]:[5,0,0.2]:[0,0.8,0.2]",
        "TRIANGLE=[0,0.8,0.2]:[-5,0,0.2]:[0,-0.8,0.2]",
        "; the hub",
        "COLOR=(180,150,40)",
        "REVOLUTION=[0,0,0]|[0,0,1]|[0.7,0,0.6]:[0.7,0,0.3]:[0,0,0.3]",
    ]
    # The letter N beyond the north point, in the plane of the rose.
    x0, x1, y0, y1, w, z = -1.1, 1.1, 8.8, 11.6, 0.45, 0.3
    n = [
        ((x0, y0), (x0 + w, y0), (x0 + w, y1), (x0, y1)),
        ((x1 - w, y0), (x1, y0), (x1, y1), (x1 - w, y1)),
        ((x0, y1), (x0 + w, y1), (x1, y0), (x1 - w, y0)),
    ]
    lines += ["COLOR=(220,0,0)"]
    for quad in n:
        # Counter-clockwise seen from above, so the face looks up.
        a, b, c, d = quad
        if (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) < 0:
            a, b, c, d = a, d, c, b
        lines.append("QUAD=" + ":".join(p(x, y, z) for x, y in (a, b, c, d)))
    write("brujula.3di", "Compass rose of the 3D view", lines)


def main():
    os.makedirs(OUT, exist_ok=True)
    parapente()
    waypoint()
    helicoptero()
    box()
    brujula()


if __name__ == "__main__":
    main()
