#!/usr/bin/env python3
"""Activates, as a user does, every entry of one group of the running
program's menus, bars or context menus, and checks each through the command
trace (SENDERIX_TRACE_COMMANDS): the command run must be the entry's, and
what shows must agree with its caption. Driven by entradas.sh.

  entradas.py GROUP TRACE PID STATE SHOTS [X Y ...]
  entradas.py --points PICTURE    where the document's elements show

GROUP is "menu:N" (the menu bar's N-th menu, from 0), "bars", "tree:KIND"
(KIND: root, maps, reliefs, tracks, waypoints, routes) or "map:NAME" (a
right click at the screen point X Y given after SHOTS). STATE is a JSON file
that carries the entries done and the failures from one start of the
program to the next: the answer is 0 when the group is done, 3 when the
program must be started afresh to go on (a window that would not close, the
program gone). Each failure is one line "FAIL<tab>path: what" on standard
output; "ENTRY<tab>path<tab>id<tab>what ran" tells each entry tried.
"""
import json
import os
import re
import subprocess
import sys
import time


def element_points(picture):
    """Where entradas.sh's document shows on the map, from a screenshot:
    {kind: (x, y)} for the track, the waypoint "Cim", the map, or the relief
    when no map shows."""
    from pixels import read
    w, h, p = read(picture)

    def px(x, y):
        i = (y * w + x) * 3
        return p[i], p[i + 1], p[i + 2]

    def amarillo(x, y):
        r, g, b = px(x, y)
        return r > 220 and g > 220 and b < 60
    # The map area: right of the docked tree, below the bars, above the status bar.
    x0, y0, x1, y1 = 280, 100, w - 20, h - 60
    amarillos = [(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2) if amarillo(x, y)]
    if not amarillos:
        # No map: the relief alone, in the middle of the view.
        return {"relief": ((x0 + x1) // 2, (y0 + y1) // 2)}
    # The map's picture spans 41.52..41.44 N and 1.91..2.01 E.
    mx0, mx1 = min(q[0] for q in amarillos), max(q[0] for q in amarillos)
    my0, my1 = min(q[1] for q in amarillos), max(q[1] for q in amarillos)

    def pixel(lat, lon):
        return (mx0 + (lon - 1.91) / 0.10 * (mx1 - mx0), my0 + (41.52 - lat) / 0.08 * (my1 - my0))

    def cerca(x, y, que, radio=12):
        mejor = None
        for yy in range(int(y) - radio, int(y) + radio + 1):
            for xx in range(int(x) - radio, int(x) + radio + 1):
                if 0 <= xx < w and 0 <= yy < h and que(*px(xx, yy)):
                    d = (xx - x) ** 2 + (yy - y) ** 2
                    if mejor is None or d < mejor[0]:
                        mejor = (d, xx, yy)
        return mejor
    out = {}
    # The track between its second and third points; the cross of the waypoint "Cim".
    t = cerca(*pixel(41.4825, 1.96), lambda r, g, b: not (r > 200 and g > 200) and r < 120 and g < 120)
    if t:
        out["track"] = t[1:]
    c = cerca(*pixel(41.505, 1.94), lambda r, g, b: r > 200 and g < 60 and b < 60)
    if c:
        out["waypoint"] = c[1:]
    out["map"] = tuple(int(v) for v in pixel(41.512, 2.0))
    return out


if len(sys.argv) == 3 and sys.argv[1] == "--points":
    for k, (x, y) in element_points(sys.argv[2]).items():
        print("%s %d %d" % (k, x, y))
    sys.exit(0)

GROUP, TRACE, PID, STATE, SHOTS = sys.argv[1:6]
POINTS = [int(v) for v in sys.argv[6:]]

# Whatever a click brings may take a while on a loaded machine.
WAIT_MENU = 10.0
WAIT_TREE = 30.0
WAIT_COMMAND = 8.0
SETTLE = 2.0
WAIT_DIALOG = 20.0


def xdo(*args, timeout=10):
    try:
        r = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=timeout)
        return r.stdout
    except subprocess.TimeoutExpired:
        return ""


def alive():
    try:
        os.kill(int(PID), 0)
        return True
    except OSError:
        return False


def windows():
    return set(xdo("search", "--onlyvisible", "--pid", PID).split())


def title(w):
    return xdo("getwindowname", w).strip()


class Trace:
    """The trace file, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        self.offset = 0

    def read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return
        end = data.rfind(b"\n")
        if end < 0:
            return
        self.offset += end + 1
        for raw in data[:end].split(b"\n"):
            self.lines.append(raw.decode("utf-8", "replace").split("\t"))

    def mark(self):
        self.read()
        return len(self.lines)

    def wait(self, since, pick, seconds):
        """The first block or line after since that pick answers, else None."""
        limit = time.time() + seconds
        while True:
            self.read()
            for i in range(since, len(self.lines)):
                r = pick(self.lines, i)
                if r is not None:
                    return r
            if time.time() > limit or not alive():
                return None
            time.sleep(0.1)

    def blocks(self, head, since=0):
        """Each complete block starting with head ("menu", "snapshot")."""
        out = []
        i = since
        while i < len(self.lines):
            if self.lines[i][0] == head:
                j = i + 1
                while j < len(self.lines) and self.lines[j][0] != "end":
                    j += 1
                if j >= len(self.lines):
                    break
                out.append((i, self.lines[i], self.lines[i + 1:j]))
                i = j
            i += 1
        return out


T = Trace(TRACE)


def parse_entry(f):
    # entry id x y w h enabled caption key [sub|check]
    return {"id": int(f[1]), "x": int(f[2]), "y": int(f[3]), "w": int(f[4]), "h": int(f[5]),
            "enabled": f[6] == "1", "caption": f[7] if len(f) > 7 else "", "key": f[8] if len(f) > 8 else "",
            "kind": f[9] if len(f) > 9 else ""}


def snapshot():
    T.read()
    b = T.blocks("snapshot")
    return b[-1][2] if b else []


def wait_menu(since, path=None):
    """The entries of the first menu shown after since (whose path ends with
    path's last caption, when given)."""
    def pick(lines, i):
        if lines[i][0] != "menu":
            return None
        for j, k, entries in T.blocks("menu", i):
            if j != i:
                continue
            name = clean(k[5]) if len(k) > 5 else ""
            if path and not name.endswith(clean(path)):
                return None
            return [parse_entry(e) for e in entries if e[0] == "entry"]
        return None
    return T.wait(since, pick, WAIT_MENU)


def clean(caption):
    return caption.replace("&&", "\x00").replace("&", "").replace("\x00", "&")


def centre(e):
    return e["x"] + e["w"] // 2, e["y"] + e["h"] // 2


def click(x, y, button=1):
    xdo("mousemove", x, y)
    time.sleep(0.15)
    xdo("click", button)


def main_window():
    for w in windows():
        if title(w).startswith("Senderix") or True:
            return w
    return None


def escape_all(before):
    """Closes, with Escape, every window shown since before; False when one
    stays."""
    for _ in range(6):
        new = [w for w in windows() if w not in before]
        if not new:
            return True
        for w in new:
            xdo("windowfocus", "--sync", w, timeout=5)
            xdo("key", "Escape")
            time.sleep(0.4)
        time.sleep(1.0)
    return not [w for w in windows() if w not in before]


# ---------------------------------------------------------------------------
# What a caption promises

STOP = {"with", "from", "into", "this", "that", "the", "here", "there", "some", "all", "and", "for", "new", "its"}


QT_FILE_TITLES = {"save as", "save file", "open", "open file", "find directory"}


# Words that name the same thing in a caption and a title.
SAME = {"setti": "optio", "prefe": "optio"}


def words(t):
    return {SAME.get(w[:5], w[:5]) for w in re.findall(r"[a-z]{3,}", t.lower()) if w not in STOP}


def share_word(caption, title):
    a, b = words(caption), words(title)
    return not a or not b or bool(a & b)


def agreement(caption, shown, context=()):
    """The disagreement of what showed with the caption's words, or None.
    shown: ("window", kind, title) and ("frame", class, caption) tuples;
    context: the captions of the submenus the entry is in, which a user
    reads with it ("Tracks > On the screen")."""
    c = clean(caption).strip()
    low = c.lower()
    kinds = [s[1] for s in shown if s[0] == "window"]
    dialogs = ["%s dialog '%s'" % (s[1], s[2]) for s in shown if s[0] == "window"]
    what = ", ".join(dialogs) or "nothing"
    if re.match(r"(open|load)\b", low) and low.endswith("..."):
        if not {"open", "folder"} & set(kinds):
            return "opened %s, no open dialog" % what
    if re.match(r"save\b", low) and low.endswith("..."):
        if not {"save", "folder"} & set(kinds):
            return "opened %s, no save dialog" % what
    if "propert" in low:
        front = any(s[0] == "frame" and s[1] == "TFrame_Propiedades" for s in shown)
        titled = any(s[0] == "window" and "propert" in s[2].lower() for s in shown)
        if not front and not titled:
            return "opened %s, no properties in front" % what
    # A titled window that shares no word with the caption opened for another entry.
    for k in shown:
        if k[0] != "window" or not k[2] or k[2].startswith("Senderix") or k[1] == "window":
            continue
        # Qt's own title of a file dialog asked without one names no other command.
        if k[2].lower() in QT_FILE_TITLES:
            continue
        # What a command creates is first given a file: "Create ..." asks
        # where to save the "New ...".
        if low.startswith("create ") and k[1] == "save" and k[2].lower().startswith("new "):
            continue
        if not share_word(" ".join([c] + [clean(x) for x in context]), k[2]):
            return "opened %s dialog '%s'" % (k[1], k[2])
    # A new element shows its properties to be filled in, also one made by an
    # entry of a "New" submenu.
    nuevo = re.match(r"new\b", low) or any(re.match(r"new\b", clean(x).lower()) for x in context)
    if "propert" not in low and not nuevo and any(s[0] == "frame" and s[1] == "TFrame_Propiedades" for s in shown):
        return "brought the properties in front"
    if "save" in kinds and (re.match(r"(open|import|load|view|show|list|edit)\b", low) or "propert" in low):
        return "opened %s" % what
    if "open" in kinds and (re.match(r"(save|export|close)\b", low) or "propert" in low):
        return "opened %s" % what
    return None


# ---------------------------------------------------------------------------

try:
    with open(STATE) as f:
        state = json.load(f)
except (OSError, ValueError):
    state = {"done": [], "tries": {}}


def save_state():
    with open(STATE + ".tmp", "w") as f:
        json.dump(state, f)
    os.replace(STATE + ".tmp", STATE)


def report(kind, *fields):
    print(kind + "\t" + "\t".join(str(f) for f in fields), flush=True)


class Restart(Exception):
    """The program must start afresh; done: the entry was checked."""

    def __init__(self, why, done=False):
        super().__init__(why)
        self.done = done


def opener_for_group():
    """(label, a function opening the group's first menu and answering its
    entries) for the group."""
    if GROUP.startswith("menu:"):
        n = int(GROUP[5:])

        def open_top():
            titles = [f for f in snapshot() if f[0] == "title"]
            if n >= len(titles):
                return None, None
            t = titles[n]
            since = T.mark()
            x, y = int(t[2]) + int(t[4]) // 2, int(t[3]) + int(t[5]) // 2
            click(x, y)
            return wait_menu(since), clean(t[7])
        return open_top
    if GROUP.startswith("map:"):
        def open_map():
            x, y = POINTS[0], POINTS[1]
            # A user picks the element first, then asks for its menu.
            click(x, y, 1)
            time.sleep(0.8)
            since = T.mark()
            click(x, y, 3)
            return wait_menu(since), "Map (" + GROUP[4:] + ")"
        return open_map
    if GROUP.startswith("tree:"):
        def open_node():
            # A fresh program fills its tree while it loads the files; later
            # the row only moves.
            limit = time.time() + (WAIT_TREE if not RUN_HERE else WAIT_MENU)
            while True:
                node = find_node(GROUP[5:])
                if node or time.time() > limit or not alive():
                    break
                time.sleep(0.5)
            if not node:
                if RUN_HERE:
                    # An entry run in this start closed or deleted the
                    # element: a fresh program has it again.
                    raise Restart("")
                return None, None
            x, y, caption = node
            # A user picks the row first, then asks for its menu.
            click(x, y, 1)
            time.sleep(0.5)
            since = T.mark()
            click(x, y, 3)
            return wait_menu(since), "Data tree > " + caption
        return open_node
    return None


# The folders by the captions of their children: what entradas.sh loads.
CHILDREN = {"maps": "mapa", "reliefs": "N41E001", "tracks": "senda", "waypoints": "cimas", "routes": "Vuelta"}
# The folders' English captions: a relief shows in Maps too, as a map.
FOLDERS = {"maps": "Maps", "reliefs": "Reliefs", "tracks": "Tracks", "waypoints": "Waypoints", "routes": "Routes"}


def nodes():
    out = []
    for f in snapshot():
        if f[0] == "node":
            out.append({"x": int(f[1]), "y": int(f[2]), "w": int(f[3]), "h": int(f[4]), "depth": int(f[5]),
                        "open": f[6] == "open", "caption": f[7] if len(f) > 7 else ""})
    return out


def open_node_at(n):
    click(n["x"] + n["w"] // 2, n["y"] + n["h"] // 2)
    time.sleep(0.3)
    xdo("key", "Right")
    time.sleep(1.0)


def find_node(kind):
    """(x, y, caption) of the node the kind names, opening the folders on the way."""
    tried = set()
    for _ in range(14):
        ns = nodes()
        if kind == "root":
            return (ns[0]["x"] + ns[0]["w"] // 2, ns[0]["y"] + ns[0]["h"] // 2, ns[0]["caption"]) if ns else None
        child = CHILDREN[kind.rstrip("+")]
        folder = FOLDERS[kind.rstrip("+")]
        deeper = kind.endswith("+")
        # The element (kind "tracks") or, with "+", its first child (a waypoint).
        within = False
        for i, n in enumerate(ns):
            if n["depth"] == 1:
                within = n["caption"] == folder
            if within and n["depth"] == 2 and n["caption"].lower().startswith(child.lower()):
                if not deeper:
                    return (n["x"] + n["w"] // 2, n["y"] + n["h"] // 2, n["caption"])
                if not n["open"]:
                    open_node_at(n)
                    break
                k = ns[i + 1] if i + 1 < len(ns) else None
                if k and k["depth"] == 3:
                    return (k["x"] + k["w"] // 2, k["y"] + k["h"] // 2, k["caption"])
                return None
        else:
            closed = [n for n in ns if n["depth"] == 1 and not n["open"] and n["caption"] not in tried]
            closed.sort(key=lambda n: n["caption"] != folder)
            if not closed:
                return None
            tried.add(closed[0]["caption"])
            open_node_at(closed[0])
            continue
        time.sleep(0.5)
    return None


# The entries run since this start of the program.
RUN_HERE = []


def check_activation(activate, e, label, context=()):
    """Runs activate (the user's click on entry e) and checks what it ran and
    showed; answers the disagreement or None."""
    RUN_HERE.append(label)
    before = windows()
    since = T.mark()
    activate()
    ran = T.wait(since, lambda lines, i: lines[i] if lines[i][0] == "command" else None, WAIT_COMMAND)
    problem = None
    # A notice of the program's own (titled with its name) may come before the
    # dialog the caption promises: it is answered as a user would, then the
    # dialog is looked for again.
    for _ in range(3):
        # What shows in the seconds after.
        time.sleep(SETTLE)
        T.read()
        # A caption with an ellipsis promises a dialog, which a loaded machine
        # may build for longer than the settling time: it is waited for.
        if ran is not None and clean(e["caption"]).strip().endswith("..."):
            T.wait(since, lambda lines, i: lines[i] if lines[i][0] in ("window", "frame") else None, WAIT_DIALOG)
            T.read()
        shown = []
        for f in T.lines[since:]:
            if f[0] == "window" and len(f) >= 3:
                shown.append(("window", f[1], f[2]))
            elif f[0] == "frame" and len(f) >= 3:
                shown.append(("frame", f[1], f[2]))
        if ran is None:
            problem = "ran nothing"
        elif int(ran[1]) != e["id"]:
            problem = "ran %s, the entry holds %d" % (ran[1], e["id"])
        else:
            problem = agreement(e["caption"], shown, context)
            if problem:
                problem = "ran %s, %s" % (ran[1], problem)
        titled = [s for s in shown if s[0] == "window"]
        notices = titled and all(s[2].startswith("Senderix") for s in titled)
        if not problem or not notices or not alive():
            break
        new = [w for w in windows() if w not in before]
        if not new:
            break
        xdo("windowfocus", "--sync", new[-1], timeout=5)
        xdo("key", "Return")
    report("ENTRY", label, e["id"], ran[1] + " " + ran[2] if ran else "-",
           "; ".join("%s %s '%s'" % s for s in shown))
    if not alive():
        if re.search(r"(?i)\b(exit|quit)", clean(e["caption"])):
            raise Restart(problem or "", done=True)
        raise Restart("the program ended" + (": " + problem if problem else ""), done=True)
    if not escape_all(before):
        xdo("key", "Escape")
        raise Restart(problem or "", done=True)
    return problem, ran


def open_again(open_path):
    """The menu opened again; a dialog that showed late is closed first."""
    for _ in range(3):
        before = windows()
        entries, _ = open_path()
        if entries is not None:
            return entries
        if not alive():
            break
        escape_all(set(w for w in before if w == main_id()))
    raise Restart("the menu did not open again")


def relocate():
    """After an entry of this start moved the map (a frame docked beside it),
    the element of a map group is looked for again; True when it moved."""
    if not GROUP.startswith("map:") or not RUN_HERE:
        return False
    # No menu over the map.
    for _ in range(3):
        xdo("key", "Escape")
        time.sleep(0.3)
    time.sleep(SETTLE)
    SHOT[0] += 1
    picture = os.path.join(SHOTS, "relocate_%d.png" % SHOT[0])
    try:
        subprocess.run(["import", "-window", "root", picture], capture_output=True, timeout=60)
        point = element_points(picture).get(GROUP[4:])
    except (subprocess.TimeoutExpired, OSError, ValueError):
        return False
    if not point or list(point) == POINTS:
        return False
    POINTS[:] = list(point)
    return True


def run_entry(open_path, steps, e, label, again=True):
    """Opens the menu path again, activates entry e and checks it."""
    entries = open_again(open_path)
    for step in steps:
        sub = [x for x in entries if clean(x["caption"]) == step]
        if not sub:
            xdo("key", "Escape")
            if again and relocate():
                return run_entry(open_path, steps, e, label, False)
            # An earlier entry of this start changed the element (a fresh
            # program shows the submenu again); a fresh start must show it.
            raise Restart("" if RUN_HERE else "no submenu " + step)
        since = T.mark()
        x, y = centre(sub[0])
        click(x, y)
        entries = wait_menu(since, step)
        if entries is None:
            raise Restart("submenu " + step + " did not open")
    same = [x for x in entries if x["id"] == e["id"] and clean(x["caption"]) == clean(e["caption"])]
    if not same:
        xdo("key", "Escape")
        if again and relocate():
            return run_entry(open_path, steps, e, label, False)
        # An earlier entry changed the document (closed or deleted something):
        # a fresh program shows the entry again.
        raise Restart("")
    if not same[0]["enabled"]:
        # An earlier entry changed what this one may act on.
        xdo("key", "Escape")
        report("SKIP", label, e["id"], "disabled by then")
        return None
    problem, ran = check_activation(lambda: click(*centre(same[0])), e, label, steps)
    if e["kind"] == "check" and ran is not None:
        # A switch goes back as it was.
        before = windows()
        try:
            entries, _ = open_path()
        except Restart:
            # The entry closed its element: a fresh program goes on.
            raise Restart("", done=True)
        for step in steps:
            sub = [x for x in (entries or []) if clean(x["caption"]) == step]
            if not sub:
                break
            since2 = T.mark()
            click(*centre(sub[0]))
            entries = wait_menu(since2, step)
        again = [x for x in (entries or []) if x["id"] == e["id"]]
        if again:
            click(*centre(again[0]))
            time.sleep(SETTLE)
        else:
            xdo("key", "Escape")
        escape_all(before)
    return problem


def shoot_menu():
    """At the first start, a screenshot of each menu the plan opens:
    SHOTS/menu_N.png."""
    if state["done"] or state["tries"]:
        return
    time.sleep(0.5)
    SHOT[0] += 1
    try:
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, "menu_%d.png" % SHOT[0])],
                       capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        pass


SHOT = [0]


def walk(open_path, steps, entries, path, plan):
    """The entries to try under this menu, depth first: (steps, entry, label)."""
    for e in entries:
        caption = clean(e["caption"])
        if e["kind"] == "sub":
            since = T.mark()
            click(*centre(e))
            sub = wait_menu(since, caption)
            if sub is None:
                plan.append((steps + [caption], None, path + " > " + caption))
                continue
            shoot_menu()
            walk(open_path, steps + [caption], sub, path + " > " + caption, plan)
            # Back to this menu: Escape closes the submenu only.
            xdo("key", "Escape")
            time.sleep(0.3)
        else:
            plan.append((steps, e, path + " > " + caption))


def bars():
    """Every button of the bars, clicked."""
    seen = set()
    while True:
        buttons = []
        bar = ""
        for f in snapshot():
            if f[0] == "bar":
                bar = f[1]
            elif f[0] == "button":
                buttons.append({"id": int(f[1]), "x": int(f[2]), "y": int(f[3]), "w": int(f[4]), "h": int(f[5]),
                                "enabled": f[6] == "1", "caption": f[7] if len(f) > 7 else "", "kind": "",
                                "bar": bar})
        todo = [b for b in buttons if "%s > %s %d" % (b["bar"], b["caption"], b["id"]) not in seen]
        if not todo:
            return 0
        b = todo[0]
        where = "%s > %s %d" % (b["bar"], b["caption"], b["id"])
        seen.add(where)
        if where in state["done"]:
            continue
        if not b["enabled"]:
            report("SKIP", where, b["id"], "disabled")
            state["done"].append(where)
            continue
        tries = state["tries"].get(where, 0) + 1
        state["tries"][where] = tries
        save_state()
        if tries > 2:
            report("FAIL", "%s: the program had to be started again twice" % where)
        else:
            try:
                problem, ran = check_activation(lambda: click(*centre(b)), b, "Toolbar " + where)
                if problem:
                    report("FAIL", "Toolbar %s: %s" % (where, problem))
                # A switch goes back as it was.
                if ran is not None and b["id"] in SWITCHES:
                    before = windows()
                    click(*centre(b))
                    time.sleep(SETTLE)
                    escape_all(before)
            except Restart as r:
                if str(r):
                    report("FAIL", "Toolbar %s: %s" % (where, r))
                if r.done or str(r):
                    state["done"].append(where)
                save_state()
                return 3
        state["done"].append(where)
        save_state()


# Buttons that switch a mode or a view on and off.
SWITCHES = {112, 126, 129, 136, 142, 144, 201, 104, 105, 108, 1615, 1647}


MAIN = []


def main_id():
    return MAIN[0] if MAIN else None


def focus_main():
    best, area = None, 0
    for w in windows():
        g = xdo("getwindowgeometry", "--shell", w)
        d = dict(l.split("=", 1) for l in g.split() if "=" in l)
        a = int(d.get("WIDTH", 0)) * int(d.get("HEIGHT", 0))
        if a > area:
            best, area = w, a
    if best:
        MAIN[:] = [best]
        xdo("windowfocus", "--sync", best, timeout=5)


def main():
    focus_main()
    # The snapshot of the bars comes every 400 ms once the window is shown.
    T.wait(0, lambda lines, i: True if lines[i][0] == "snapshot" else None, 20)
    if GROUP == "bars":
        return bars()
    open_path = opener_for_group()
    if open_path is None:
        print("FAIL\tunknown group " + GROUP)
        return 0
    xdo("mousemove", 640, 450)
    before = windows()
    entries, label = open_path()
    if entries is None:
        if not alive():
            return 3
        report("FAIL", "%s: no menu opened" % GROUP)
        state["done"].append("*")
        save_state()
        return 0
    plan = []
    shoot_menu()
    walk(open_path, [], entries, label, plan)
    xdo("key", "Escape")
    time.sleep(0.3)
    xdo("key", "Escape")
    escape_all(before)
    report("PLAN", label, len(plan), sum(1 for _, e, _ in plan if e and e["enabled"] and e["id"] > 0))
    for steps, e, where in plan:
        if where in state["done"]:
            continue
        if e is None:
            report("FAIL", "%s: the submenu did not open" % where)
        elif not e["enabled"] or e["id"] <= 0:
            report("SKIP", where, e["id"], "disabled" if not e["enabled"] else "no command")
        else:
            tries = state["tries"].get(where, 0) + 1
            state["tries"][where] = tries
            save_state()
            if tries > 2:
                report("FAIL", "%s: the program had to be started again twice" % where)
            else:
                try:
                    problem = run_entry(open_path, steps, e, where)
                except Restart as r:
                    if str(r):
                        report("FAIL", "%s: %s" % (where, r))
                    if r.done or str(r):
                        state["done"].append(where)
                    save_state()
                    return 3
                if problem:
                    report("FAIL", "%s: %s" % (where, problem))
        state["done"].append(where)
        save_state()
    return 0


if __name__ == "__main__":
    sys.exit(main())
