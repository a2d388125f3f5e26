#!/usr/bin/env python3
"""Journeys through the built Tavrix program under a real X server.

Each journey starts its own Xvfb (a free display chosen by the server), its
own demo site and the real `tavrix` binary with HOME, XDG folders and TMPDIR
in a private temporary folder, then drives the window the way a user does:
the watch address goes onto the X clipboard with xclip, buttons are clicked
at their places in the window with xdotool, lists are worked with keys. What
the window shows is read back from screenshots (marker pictures, the status
line's colour, the progress bar) and what it produces from the files, which
ffprobe checks. Every journey leaves PNG screenshots in the artifact folder.

    journeys.py --prepare-media ...           make the demo media once
    journeys.py --journey NAME ...            run one journey
    journeys.py --list                        the journey names

Only the Python standard library and the programs installed by
scripts/install-deps are used.
"""

import argparse
import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TOOLS = ["Xvfb", "xdotool", "xclip", "xmessage", "import", "ffprobe", "ffmpeg"]
SCREEN = (1280, 1024)
# The form (964 x 678) and, beside it on this screen, the panel of the
# downloads, the videos of a page and the log, as wide as the screen leaves.
WINDOW_SIZE = (1280, 678)
PANEL_LEFT = 964 + 4 + 8  # the splitter's handle, the panel's margin
PANEL_RIGHT = WINDOW_SIZE[0] - 8
FACE = (212, 208, 199)

# Where the controls sit in the window's client area: left, top, width,
# height. Controls inside a panel or a group box are given in window terms:
# the panel's origin plus the control's place in it; the children of a group
# box are placed below its caption band (GROUP_CAPTION pixels).
GROUP_CAPTION = 16
PANEL2 = (8, 553)
VIDEO_OPTIONS = (48, 385 + GROUP_CAPTION)
AUDIO_OPTIONS = (456, 385 + GROUP_CAPTION)
TOOL_ROW = 25
LAYOUT = {
    "addressField": (48, 195, 782, 24),
    "checkUrlButton": (836, 194, 88, 25),          # Check Url
    "addressMarker": (928, 191, 28, 28),
    "titleMarker": (928, 242, 28, 28),
    "qualityList": (48, 292, 782, 24),
    "qualityMarker": (928, 288, 28, 28),
    "kindList": (48, 351, 782, 24),
    "formatMarker": (928, 347, 28, 28),
    "videoFormatList": (VIDEO_OPTIONS[0] + 90, VIDEO_OPTIONS[1] + 6, 300, 24),
    "audioFormatList": (AUDIO_OPTIONS[0] + 70, AUDIO_OPTIONS[1] + 6, 288, 24),
    "normalizeBox": (AUDIO_OPTIONS[0] + 12, AUDIO_OPTIONS[1] + 32, 248, 19),
    "folderField": (46, 485, 782, 24),
    "folderMarker": (926, 481, 28, 28),
    "statusLine": (112, 517, 716, 19),        # status line
    "progressBar": (PANEL2[0] + 30, PANEL2[1] + 24, 782, 25),
    "downloadButton": (PANEL2[0] + 832, PANEL2[1] + 24, 88, 25),  # Download
    "cancelButton": (646, 643, 88, 25),          # Cancel
    "closeButton": (740, 643, 88, 25),          # Close
    "titleField": (48, 246, 782, 24),
    "logToggle": (834, 514, 88, 25),            # Show log / Hide log
    # In the panel: the log, once shown, at its foot, Save log under it.
    "logView": (PANEL_LEFT, 678 - 8 - 25 - 10 - 132, PANEL_RIGHT - PANEL_LEFT, 132),
    # A page of several videos: their list at the panel's top under the tool
    # row (Settings, Update yt-dlp, Download options: 25 high), its buttons under it.
    "videosList": (PANEL_LEFT, 26 + TOOL_ROW, PANEL_RIGHT - PANEL_LEFT, 88),
    "checkVideoButton": (PANEL_LEFT, 120 + TOOL_ROW, 154, 25),     # Check this video
    "addAllButton": (PANEL_LEFT, 174 + TOOL_ROW, 154, 25),         # Add all
}

WATCH_PATH = "/watch?v=DMSdemo0001"
VIDEO_ID_IN_STREAMS = "%26id%3DDMSdemo0001"

CHECK_TIMEOUT = 120
JOB_TIMEOUT = 180

# Extra media folders beside the demo media, made once by --prepare-media:
# "long" holds a ten-minute clip.mp4 (a normalisation that takes seconds),
# "silent" a clip.mp4 without sound (an extraction that fails). The other
# clips are links to the demo media.
LONG_SECONDS = 600


class Failure(Exception):
    pass


def die_with_parent():
    """Child side of Popen: end with the driver, even when it is killed."""
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def log(text):
    sys.stdout.write("[%6.1f] %s\n" % (time.monotonic() - STARTED, text))
    sys.stdout.flush()


STARTED = time.monotonic()


def wait_for(what, predicate, timeout, interval=0.25):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %d s waiting for %s" % (timeout, what))
        time.sleep(interval)


# --- pictures -----------------------------------------------------------------

class Picture:
    """An 8-bit RGB screenshot of the whole screen."""

    def __init__(self, ppm):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        if not match or match.group(3) != b"255":
            raise Failure("unexpected screenshot format")
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.data = ppm[match.end():]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def count(self, rect, test):
        left, top, width, height = rect
        return sum(1 for y in range(top, top + height) for x in range(left, left + width)
                   if test(*self.pixel(x, y)))


def is_green(r, g, b):
    return g > r + 60 and g > b + 40


def is_red(r, g, b):
    return r > 140 and r > g + 100 and r > b + 100


def is_dark_text(r, g, b):
    return r < 90 and g < 90 and b < 90


def is_bar_fill(r, g, b):
    # The progress bar's chunk is the palette's highlight; the groove is grey.
    return max(r, g, b) - min(r, g, b) > 50


# --- the loopback page server for slow and faulty streams ---------------------

class HtmlPageServer:
    """Serves one HTML page on loopback at path; other paths answer 404."""

    def __init__(self, body, path):
        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path != path:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d%s" % (self.server.server_port, path)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def two_videos_server(site_base):
    """A page of two players whose media the demo site serves: its HLS
    playlist first, then clip.mp4."""
    body = ("<!DOCTYPE html><html><head><title>Tavrix Two Videos</title></head><body>"
            '<video controls src="%s/media/hls/master.m3u8"></video>'
            '<video controls src="%s/media/clip.mp4"></video>'
            "</body></html>" % (site_base, site_base)).encode()
    return HtmlPageServer(body, "/two")


def page_server(site_base, options):
    """The demo watch page with its stream addresses given extra query
    options of the demo site (a slow rate, a reset in mid-body). The page
    itself comes from the demo site; only the stream addresses change."""
    with urllib.request.urlopen(site_base + WATCH_PATH, timeout=30) as reply:
        page = reply.read()
    extra = urllib.parse.quote("&" + options, safe="").encode()
    marker = VIDEO_ID_IN_STREAMS.encode()
    if page.count(marker) < 2:
        raise Failure("the demo page's stream addresses have changed form")
    return HtmlPageServer(page.replace(marker, marker + extra), WATCH_PATH)


# --- one journey's world ------------------------------------------------------

class Session:
    def __init__(self, args, name):
        self.args = args
        self.name = name
        self.root = tempfile.mkdtemp(prefix="tavrix-e2e-%s-" % name)
        self.home = os.path.join(self.root, "home")
        self.config = os.path.join(self.home, ".config")
        self.tmp = os.path.join(self.root, "tmp")
        self.runtime = os.path.join(self.root, "runtime")
        for d in (self.home, self.config, self.tmp, self.runtime):
            os.makedirs(d, mode=0o700)
        self.downloads = os.path.join(self.home, "Downloads")
        self.cfg = os.path.join(self.config, "Tavrix", "cfg.txt")
        self.artifacts = os.path.join(args.artifacts, name)
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self.shots = 0
        self.procs = []
        self.outputs = []
        self.servers = []
        self.clipboard = None
        self.display = None
        self.bus_address = None
        self.site_base = None
        self.watch_url = None
        self.app = None
        self.window = None
        self.origin = (0, 0)

    # processes

    def spawn(self, argv, env=None, **kw):
        proc = subprocess.Popen(argv, env=env or self.env(), start_new_session=True,
                                preexec_fn=die_with_parent, **kw)
        self.procs.append(proc)
        return proc

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "DBUS_", "WAYLAND_"))}
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config,
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_RUNTIME_DIR=self.runtime, TMPDIR=self.tmp, LC_ALL="C.UTF-8",
                   LANGUAGE="en",
                   QT_QPA_PLATFORM="xcb", TAVRIX_SITE="http://127.0.0.1:9/")
        if self.display:
            env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def run(self, argv, timeout=30, check=True):
        result = subprocess.run(argv, env=self.env(), capture_output=True, text=True,
                                timeout=timeout, preexec_fn=die_with_parent)
        if check and result.returncode != 0:
            raise Failure("%s failed (%d): %s" % (" ".join(argv), result.returncode,
                                                  result.stderr.strip()))
        return result.stdout

    def close(self):
        for server in self.servers:
            server.close()
        # Each program leads its own process group; a group outlives its
        # leader while a child of it still runs.
        for proc in reversed(self.procs):
            try:
                os.killpg(proc.pid, signal.SIGTERM)
            except (ProcessLookupError, PermissionError):
                pass
        for proc in reversed(self.procs):
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait()
        for output in self.outputs:
            output.close()
        if not self.args.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # the X server, the site, the program

    def start_x(self):
        read_end, write_end = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                    "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
                   pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise Failure("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb ended at start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        log("Xvfb on %s" % self.display)

    def start_bus(self):
        """A private session bus for the journey's programs: without one, Qt's
        D-Bus autolaunch (dbus-x11) would leave a dbus-launch in their
        process group, and the desktop's own bus is none of theirs."""
        proc = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, text=True)
        address = proc.stdout.readline().strip()
        if not address:
            raise Failure("dbus-daemon did not start")
        self.bus_address = address
        log("session bus at %s" % address)

    def start_site(self):
        proc = self.spawn([self.args.site, "--port", "0", "--media-dir", self.args.media],
                          stdout=subprocess.PIPE, text=True)
        line = proc.stdout.readline().strip()
        if not line.startswith("http://"):
            raise Failure("the demo site did not start")
        self.watch_url = line
        parts = urllib.parse.urlsplit(line)
        self.site_base = "%s://%s" % (parts.scheme, parts.netloc)
        log("demo site at %s" % line)

    def extra_site(self, media):
        """Another demo site, serving one of the extra media folders; returns
        its watch address."""
        proc = self.spawn([self.args.site, "--port", "0", "--media-dir",
                           os.path.join(self.args.media, media)],
                          stdout=subprocess.PIPE, text=True)
        line = proc.stdout.readline().strip()
        if not line.startswith("http://"):
            raise Failure("the demo site for %s did not start" % media)
        log("demo site with the %s media at %s" % (media, line))
        return line

    def page_server(self, options):
        server = page_server(self.site_base, options)
        self.servers.append(server)
        log("page with streams '%s' at %s" % (options, server.url))
        return server.url

    def start_app(self, make_downloads=True):
        if make_downloads:
            os.makedirs(self.downloads, exist_ok=True)
        self.app = self.spawn([self.args.tavrix], stdout=self.output("tavrix"),
                              stderr=subprocess.STDOUT)
        self.window = self.find_window()
        geometry = self.geometry()
        self.origin = (geometry["X"], geometry["Y"])
        self.wait_ready()
        return self.app

    def output(self, what):
        """A log file in the artifact folder for a program's output."""
        output = open(os.path.join(self.artifacts, "%s.log" % what), "ab")
        self.outputs.append(output)
        return output

    def find_window(self):
        out = self.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavrix$"],
                       timeout=60)
        windows = out.split()
        if len(windows) != 1:
            raise Failure("expected one Tavrix window, found %d" % len(windows))
        return windows[0]

    def tavrix_windows(self):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "^Tavrix$"],
                       check=False)
        return out.split()

    def geometry(self):
        out = self.run(["xdotool", "getwindowgeometry", "--shell", self.window])
        return {k: int(v) for k, v in re.findall(r"^(\w+)=(\d+)$", out, re.M)
                if k in ("X", "Y", "WIDTH", "HEIGHT")}

    def wait_ready(self):
        # Start-up ends with the reset: the title and quality markers are red
        # and the status line shows its black text.
        wait_for("the window's ready state", lambda: self.marker("titleMarker") == "off"
                 and self.status_colour() == "black", 60)

    def children(self):
        """The names of the programs Tavrix runs at this moment."""
        names = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/stat" % pid) as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.index("(") + 1:stat.rindex(")")]
            state, ppid = stat[stat.rindex(")") + 2:].split()[:2]
            if int(ppid) == self.app.pid and state != "Z":
                names.append(comm)
        return names

    def field_empty(self, name, picture=None):
        # A text of any length darkens hundreds of pixels; the caret a few dozen.
        picture = picture or self.grab()
        return picture.count(self.rect(name, 3), is_dark_text) < 60

    def ended(self, timeout):
        try:
            return self.app.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("Tavrix did not end within %d s" % timeout)

    # what the window shows

    def grab(self):
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                             env=self.env(), capture_output=True, timeout=30,
                             preexec_fn=die_with_parent).stdout
        return Picture(ppm)

    def rect(self, name, inset=0):
        left, top, width, height = LAYOUT[name]
        return (self.origin[0] + left + inset, self.origin[1] + top + inset,
                width - 2 * inset, height - 2 * inset)

    def screenshot(self, label):
        self.shots += 1
        path = os.path.join(self.artifacts, "%02d-%s.png" % (self.shots, label))
        self.run(["import", "-window", "root", path], timeout=30)
        log("screenshot %s" % os.path.relpath(path, self.args.artifacts))
        return path

    def marker(self, name, picture=None):
        picture = picture or self.grab()
        rect = self.rect(name, 4)
        green, red = picture.count(rect, is_green), picture.count(rect, is_red)
        if green > 100 and red < 20:
            return "on"
        if red > 100 and green < 20:
            return "off"
        return None

    def status_colour(self, picture=None):
        picture = picture or self.grab()
        rect = self.rect("statusLine")
        if picture.count(rect, is_red) > 40:
            return "red"
        if picture.count(rect, is_dark_text) > 40:
            return "black"
        return None

    def progress_filled(self, picture=None):
        picture = picture or self.grab()
        return picture.count(self.rect("progressBar", 3), is_bar_fill)

    # input

    def centre(self, name):
        left, top, width, height = LAYOUT[name]
        return left + width // 2, top + height // 2

    def click_at(self, x, y):
        self.run(["xdotool", "mousemove", "--window", self.window, "--sync", str(x), str(y),
                  "click", "1"])

    def click(self, name):
        log("click %s" % name)
        self.click_at(*self.centre(name))

    def keys(self, *names):
        log("keys %s" % " ".join(names))
        self.run(["xdotool", "key", "--clearmodifiers", "--delay", "120"] + list(names))

    def choose(self, name, steps):
        """Opens a list with a click on its arrow and moves `steps` entries
        down with the keyboard (negative: up), then takes the entry."""
        left, top, width, height = LAYOUT[name]
        self.click_at(left + width - 9, top + height // 2)
        time.sleep(0.5)
        key = "Down" if steps >= 0 else "Up"
        self.keys(*([key] * abs(steps) + ["Return"]))
        time.sleep(0.3)

    def set_clipboard(self, text):
        if self.clipboard and self.clipboard.poll() is None:
            self.clipboard.terminate()
            self.clipboard.wait()
        self.clipboard = self.spawn(["xclip", "-selection", "clipboard", "-quiet"],
                                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.clipboard.stdin.write(text.encode())
        self.clipboard.stdin.close()
        wait_for("the clipboard", lambda: self.run(
            ["xclip", "-selection", "clipboard", "-o"], check=False) == text, 10)

    # steps of a journey

    def check_url(self, url):
        # From the ready state only, so the markers turning on mean this check.
        if self.marker("titleMarker") != "off":
            raise Failure("Check Url expects the ready state (title marker off)")
        self.set_clipboard(url)
        self.click("checkUrlButton")
        wait_for("a successful check (title and quality markers on)",
                 lambda: self.marker("titleMarker") == "on" and self.marker("qualityMarker") == "on",
                 CHECK_TIMEOUT, interval=0.5)
        log("check done")

    def files(self, pattern=None):
        if not os.path.isdir(self.downloads):
            return []
        names = sorted(os.listdir(self.downloads))
        return [n for n in names if pattern is None or re.search(pattern, n)]

    def wait_file(self, pattern, timeout=JOB_TIMEOUT):
        names = wait_for("a file matching %s in the download folder" % pattern,
                         lambda: self.files(pattern), timeout, interval=0.5)
        if len(names) != 1:
            raise Failure("expected one file matching %s, found %s" % (pattern, names))
        # The job ends with the reset to the ready state.
        wait_for("the ready state after the job", lambda: self.marker("titleMarker") == "off", 60)
        return os.path.join(self.downloads, names[0])

    def leftovers(self):
        found = []
        for base, _, names in os.walk(self.tmp):
            for n in names:
                if re.match(r"(tin|vou|aou|aoun)(\d*)\.", n) or n.endswith(".part"):
                    found.append(os.path.join(base, n))
        found += [os.path.join(self.downloads, n) for n in self.files(r"\.part$")]
        return found

    def assert_no_leftovers(self):
        left = self.leftovers()
        if left:
            raise Failure("temporary files left behind: %s" % left)


# --- checks on produced files -------------------------------------------------

def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format",
                          "-show_streams", path], capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise Failure("ffprobe cannot read %s: %s" % (path, out.stderr.strip()))
    return json.loads(out.stdout)


def stream(info, kind):
    for s in info["streams"]:
        if s["codec_type"] == kind:
            return s
    raise Failure("no %s stream in %s" % (kind, info["format"]["filename"]))


def expect(what, actual, wanted):
    if actual != wanted:
        raise Failure("%s: expected %r, got %r" % (what, wanted, actual))
    log("ok: %s = %r" % (what, actual))


def max_volume_db(path):
    out = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-af",
                          "volumedetect", "-f", "null", "-"], capture_output=True, text=True,
                         timeout=120).stderr
    match = re.search(r"max_volume:\s*(-?[\d.]+) dB", out)
    if not match:
        raise Failure("volumedetect found no level in %s" % path)
    return float(match.group(1))


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def read_cfg(s):
    with open(s.cfg, "rb") as f:
        data = f.read()
    if not data.endswith(b"\r\n"):
        raise Failure("cfg.txt does not end its lines with CR LF: %r" % data)
    return data.decode().split("\r\n")[:-1]


# --- the journeys -------------------------------------------------------------

def journey_first_start(s):
    if os.path.exists(s.cfg):
        raise Failure("cfg.txt exists before the first start")
    s.start_app(make_downloads=False)
    g = s.geometry()
    expect("window size", (g["WIDTH"], g["HEIGHT"]), WINDOW_SIZE)
    expect("window caption", s.run(["xdotool", "getwindowname", s.window]).strip(), "Tavrix")
    expect("cfg.txt", read_cfg(s), [os.path.join(s.home, "Downloads"), "0", "0", "0", "1"])
    # No Downloads folder in this fresh home before the start: it is made, and
    # its marker turns on at the first reset after the settings are read.
    wait_for("the folder marker on", lambda: s.marker("folderMarker") == "on", 10)
    expect("Downloads made", os.path.isdir(s.downloads), True)
    picture = s.grab()
    expect("address marker", s.marker("addressMarker", picture), "off")
    expect("kind marker", s.marker("formatMarker", picture), "on")
    expect("status colour", s.status_colour(picture), "black")
    expect("progress bar empty", s.progress_filled(picture) < 20, True)
    s.screenshot("first-start")


def journey_second_start(s):
    s.start_app()
    first = s.window
    # Another window covers Tavrix; a second start must bring Tavrix back on top.
    s.spawn(["xmessage", "-geometry", "%dx%d+0+0" % SCREEN, "covering window"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^xmessage$"], timeout=30)
    wait_for("the covering window on top", lambda: s.marker("formatMarker") is None, 10)
    s.screenshot("covered")
    second = s.spawn([s.args.tavrix], stdout=s.output("second"), stderr=subprocess.STDOUT)
    try:
        code = second.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("the second start did not end")
    expect("exit code of the second start", code, 0)
    expect("Tavrix windows", s.tavrix_windows(), [first])
    wait_for("the first window raised above the cover",
             lambda: s.marker("formatMarker") == "on" and s.status_colour() == "black", 15)
    s.screenshot("raised")
    expect("first instance still running", s.app.poll(), None)


def journey_download(s):
    s.start_app()
    s.check_url(s.watch_url)
    s.screenshot("checked")
    s.click("downloadButton")
    path = s.wait_file(r"\.MP4$")
    s.screenshot("downloaded")
    info = probe(path)
    video = stream(info, "video")
    expect("container", "mp4" in info["format"]["format_name"], True)
    expect("video codec", video["codec_name"], "h264")
    expect("frame size", (video["width"], video["height"]), (320, 240))
    expect("audio codec", stream(info, "audio")["codec_name"], "aac")
    # Item 0 is kept as downloaded: the very bytes the site served.
    with open(os.path.join(s.args.media, "clip.mp4"), "rb") as f, open(path, "rb") as g:
        expect("file identical to the served stream", f.read() == g.read(), True)
    s.assert_no_leftovers()


def journey_convert(s):
    s.start_app()
    s.check_url(s.watch_url)
    # Row 5: "MP4 Ipod/Iphone 320 x 240 500 Kbps (LQ)".
    s.choose("videoFormatList", 5)
    s.screenshot("row-chosen")
    s.click("downloadButton")
    path = s.wait_file(r"\.mp4$")
    s.screenshot("converted")
    info = probe(path)
    video = stream(info, "video")
    audio = stream(info, "audio")
    expect("container", "mp4" in info["format"]["format_name"], True)
    expect("video codec", video["codec_name"], "mpeg4")
    expect("frame size", (video["width"], video["height"]), (320, 240))
    expect("audio codec", audio["codec_name"], "aac")
    expect("audio channels", audio["channels"], 2)
    s.assert_no_leftovers()


def journey_audio_mp3(s):
    s.start_app()
    # "Audio only " with the first format, MP3 320, and normalisation ticked
    # (both as a new settings file leaves them).
    s.choose("kindList", 1)
    s.check_url(s.watch_url)
    s.screenshot("audio-chosen")
    s.click("downloadButton")
    path = expect_normalised_mp3_320(s)
    audio = stream(probe(path), "audio")
    expect("sample rate", audio["sample_rate"], "44100")
    expect("channels", audio["channels"], 2)
    s.assert_no_leftovers()


def expect_normalised_mp3_320(s):
    """Waits for the job's MP3 and checks it: audio only, 320 kbit/s, and
    (the demo tone being far below full scale) a peak at full scale."""
    path = s.wait_file(r"\.mp3$")
    s.screenshot("extracted")
    info = probe(path)
    audio = stream(info, "audio")
    expect("audio codec", audio["codec_name"], "mp3")
    expect("bit rate", int(audio["bit_rate"]), 320000)
    expect("no video stream", [x["codec_type"] for x in info["streams"]], ["audio"])
    peak = max_volume_db(path)
    log("peak level %.1f dB" % peak)
    expect("peak within 1 dB of full scale", peak > -1.0, True)
    return path


def journey_cancel(s):
    s.start_app()
    slow = s.page_server("rate=4000")
    s.check_url(slow)
    s.click("downloadButton")
    wait_for("the transfer under way (progress bar moving)", lambda: s.progress_filled() > 50,
             CHECK_TIMEOUT, interval=0.3)
    s.screenshot("transferring")
    s.click("cancelButton")
    wait_for("the ready state after Cancel", lambda: s.progress_filled() < 20
             and s.marker("titleMarker") == "off" and s.status_colour() == "black", 30)
    s.screenshot("cancelled")
    # Long enough for the slow stream to have ended had it gone on.
    time.sleep(12)
    expect("files in the download folder", s.files(), [])
    s.assert_no_leftovers()
    # The window works again.
    s.check_url(s.watch_url)
    s.click("downloadButton")
    s.wait_file(r"\.MP4$")
    s.screenshot("after-cancel-download")


def journey_fault(s):
    s.start_app()
    faulty = s.page_server("reset=1")
    s.check_url(faulty)
    s.click("downloadButton")
    wait_for("the red error status", lambda: s.status_colour() == "red", JOB_TIMEOUT)
    s.screenshot("error-status")
    expect("files in the download folder", s.files(), [])
    s.assert_no_leftovers()
    s.click("cancelButton")
    wait_for("the black status after Cancel", lambda: s.status_colour() == "black", 30)
    s.screenshot("after-cancel")
    s.check_url(s.watch_url)
    expect("status colour after Check Url", s.status_colour(), "black")
    s.click("downloadButton")
    path = s.wait_file(r"\.MP4$")
    s.screenshot("recovered")
    expect("video codec", stream(probe(path), "video")["codec_name"], "h264")
    s.assert_no_leftovers()


def journey_save_log(s):
    s.start_app()
    s.check_url(s.watch_url)
    s.click("downloadButton")
    s.wait_file(r"\.MP4$")
    # "Show log" shows the log and Save log in the panel beside the form;
    # the keyboard reaches Save log from the log.
    s.click("logToggle")
    time.sleep(0.5)
    left, top, width, height = LAYOUT["logView"]
    s.click_at(left + 20, top + 20)
    s.keys("Tab", "space")
    log_file = os.path.join(s.downloads, "log.txt")
    wait_for("log.txt in the download folder", lambda: os.path.exists(log_file), 15)
    s.screenshot("log-saved")
    with open(log_file, "rb") as f:
        data = f.read()
    expect("log lines end with CR LF", data.endswith(b"\r\n") and b"\n" not in
           data.replace(b"\r\n", b""), True)
    expect("log holds the download command's line", b"Empezamos ..." in data, True)


def journey_close(s):
    s.start_app()
    before = read_cfg(s)
    # "Audio only ", then "OGG" (index 9) and normalisation off, then Close.
    s.choose("kindList", 1)
    s.choose("audioFormatList", 9)
    left, top, width, height = LAYOUT["normalizeBox"]
    s.click_at(left + 8, top + height // 2)
    time.sleep(0.5)
    s.screenshot("before-close")
    s.click("closeButton")
    expect("exit code after Close", s.ended(30), 0)
    expect("cfg.txt after Close", read_cfg(s), [before[0], "1", "0", "9", "0"])
    expect("Tavrix windows after Close", s.tavrix_windows(), [])
    expect("processes of Tavrix left", group_alive(s.app.pid), False)


def journey_close_normalising(s):
    s.start_app()
    s.choose("kindList", 1)  # "Audio only ", MP3 320, normalisation ticked
    s.check_url(s.extra_site("long"))
    s.click("downloadButton")
    wait_for("lame encoding the normalised audio", lambda: "lame" in s.children(),
             JOB_TIMEOUT, interval=0.1)
    s.screenshot("normalising")
    # Close asks whether to stop the running download; Enter answers Yes.
    s.click("closeButton")
    wait_for("the question whether to stop the download", lambda: len(s.tavrix_windows()) == 2,
             10, interval=0.1)
    s.screenshot("close-asks")
    clicked = time.monotonic()
    s.keys("Return")
    code = s.ended(30)
    took = time.monotonic() - clicked
    log("Tavrix ended %.2f s after Yes" % took)
    expect("exit code after Close", code, 0)
    expect("ended within 1 s of Yes", took <= 1.0, True)
    expect("processes of Tavrix left (lame, ffmpeg)", group_alive(s.app.pid), False)
    s.assert_no_leftovers()
    expect("files in the download folder", s.files(), [])


def journey_format_switch(s):
    s.start_app()
    s.choose("kindList", 1)  # "Audio only ", MP3 320, normalisation ticked
    s.check_url(s.extra_site("long"))
    s.click("downloadButton")
    wait_for("ffmpeg at work", lambda: "ffmpeg" in s.children(), JOB_TIMEOUT, interval=0.1)
    # Down four times: "WAV", while the audio is being extracted as MP3.
    s.choose("audioFormatList", 4)
    s.screenshot("wav-chosen-during-the-job")
    # The job still runs: its file arrives only at the end, by rename. (No
    # child need be running: between ffmpeg's decode and lame's encode the
    # peak is measured in-process.)
    expect("the job still running when the list changed", s.files(), [])
    path = s.wait_file(r"\.(mp3|wav)$", timeout=JOB_TIMEOUT * 2)
    s.screenshot("done")
    audio = stream(probe(path), "audio")
    expect("file name", path.endswith(".mp3"), True)
    expect("audio codec", audio["codec_name"], "mp3")
    expect("bit rate", int(audio["bit_rate"]), 320000)
    s.assert_no_leftovers()


def journey_conversion_error(s):
    s.start_app()
    s.choose("kindList", 1)  # "Audio only ": a clip without sound has none to extract
    s.check_url(s.extra_site("silent"))
    s.click("downloadButton")
    wait_for("the red error status", lambda: s.status_colour() == "red", JOB_TIMEOUT)
    # Well past the one-shot reset that used to replace it with "STATUS: READY".
    time.sleep(3)
    expect("status colour 3 s later", s.status_colour(), "red")
    s.screenshot("error-stays")
    expect("files in the download folder", s.files(), [])
    s.assert_no_leftovers()


def journey_cancel_check(s):
    s.start_app()
    # Every stream answers after 4 s: the check takes that long.
    slow = s.page_server("delay=4000")
    s.set_clipboard(slow)
    s.click("checkUrlButton")
    wait_for("the check under way (address filled in)", lambda: not s.field_empty("addressField"),
             30, interval=0.1)
    time.sleep(0.5)
    s.click("cancelButton")
    # Long enough for the slow answers to have come, had the check gone on.
    time.sleep(8)
    picture = s.grab()
    s.screenshot("after-cancel")
    expect("address field empty", s.field_empty("addressField", picture), True)
    expect("title field empty", s.field_empty("titleField", picture), True)
    expect("title marker", s.marker("titleMarker", picture), "off")
    expect("quality marker", s.marker("qualityMarker", picture), "off")
    expect("status colour", s.status_colour(picture), "black")


# --- pages of other sites, read through yt-dlp ---------------------------------

HTML5_PATH = "/html5"
HLS_PATH = "/hls"
# The files the HTML5 page's sources serve, in the order Check Url lists them:
# "360p - MP4", "240p - MP4", "240p - WebM".
HTML5_SOURCES = ["clip360.mp4", "clip.mp4", "clip.webm"]
# The exit code ctest counts as a skip (SKIP_RETURN_CODE in CMakeLists.txt).
SKIPPED = 77


def ytdlp_program():
    """The yt-dlp Tavrix would run: TAVRIX_YTDLP, else the one on PATH."""
    configured = os.environ.get("TAVRIX_YTDLP")
    if configured:
        return configured if os.access(configured, os.X_OK) else None
    return shutil.which("yt-dlp")


def same_bytes(path, served):
    with open(path, "rb") as f, open(served, "rb") as g:
        return f.read() == g.read()


def journey_ytdlp_html5(s):
    s.start_app()
    page = s.site_base + HTML5_PATH
    s.check_url(page)
    # The list open, for the screenshot: its three qualities in order.
    left, top, width, height = LAYOUT["qualityList"]
    s.click_at(left + width - 9, top + height // 2)
    time.sleep(0.5)
    s.screenshot("quality-list")
    s.keys("Escape")
    time.sleep(0.3)
    s.click("downloadButton")
    path = s.wait_file(r"(?i)\.mp4$")
    s.screenshot("first-downloaded")
    expect("file name", os.path.basename(path).startswith("Tavrix Demo HTML5 Video"), True)
    expect("first quality is the 360p source, byte for byte",
           same_bytes(path, os.path.join(s.args.media, HTML5_SOURCES[0])), True)
    # The third entry is the WebM source: the list holds the three in order.
    s.check_url(page)
    s.choose("qualityList", 2)
    s.screenshot("third-chosen")
    s.click("downloadButton")
    path = s.wait_file(r"(?i)\.webm$")
    s.screenshot("third-downloaded")
    expect("third quality is the WebM source, byte for byte",
           same_bytes(path, os.path.join(s.args.media, HTML5_SOURCES[2])), True)
    s.assert_no_leftovers()


def journey_ytdlp_hls_audio(s):
    s.start_app()
    s.choose("kindList", 1)  # "Audio only ", MP3 320, normalisation ticked
    s.check_url(s.site_base + HLS_PATH)
    s.screenshot("hls-checked")
    s.click("downloadButton")
    expect_normalised_mp3_320(s)
    s.assert_no_leftovers()


def journey_ytdlp_two_videos(s):
    s.start_app()
    server = two_videos_server(s.site_base)
    s.servers.append(server)
    size = (s.geometry()["WIDTH"], s.geometry()["HEIGHT"])
    s.check_url(server.url)
    s.screenshot("two-videos-listed")
    expect("the window keeps its size for the videos",
           (s.geometry()["WIDTH"], s.geometry()["HEIGHT"]), size)
    # The second video by keyboard: its row, then Enter checks it.
    left, top, width, _ = LAYOUT["videosList"]
    s.click_at(left + width // 2, top + 10)
    s.keys("Down", "Return")
    button = s.rect("checkVideoButton", 3)
    enabled = lambda: s.grab().count(button, is_dark_text) > 30
    try:
        wait_for("the check of video 2 to start", lambda: not enabled(), 10, interval=0.1)
    except Failure:
        log("the check of video 2 ended before it was seen running")
    wait_for("the check of video 2 to end", enabled, CHECK_TIMEOUT, interval=0.5)
    s.screenshot("second-video-checked")
    s.click("downloadButton")
    path = s.wait_file(r"\(2\)\.MP4$")
    s.screenshot("second-downloaded")
    expect("the second video is clip.mp4, byte for byte",
           same_bytes(path, os.path.join(s.args.media, "clip.mp4")), True)
    s.assert_no_leftovers()


def journey_ytdlp_several(s):
    """The demo site's page of three videos, all of them added to the queue
    at once: the three clips arrive, each byte for byte."""
    s.start_app()
    s.check_url(s.site_base + "/several")
    s.screenshot("several-listed")
    s.click("addAllButton")
    names = wait_for("three videos in the download folder",
                     lambda: [n for n in s.files() if not n.endswith(".part")]
                     if len(s.files()) == 3 else None, JOB_TIMEOUT, interval=0.5)
    wait_for("the queue at rest", lambda: not s.children(), 60, interval=0.5)
    s.screenshot("several-downloaded")
    served = [os.path.join(s.args.media, n) for n in ("clip.mp4", "clip.webm", "clip.3gp")]
    matched = sorted(next((c for c in served if same_bytes(os.path.join(s.downloads, n), c)), "")
                     for n in names)
    expect("the three clips, byte for byte", matched, sorted(served))
    s.assert_no_leftovers()


YTDLP_JOURNEYS = {"ytdlp_html5", "ytdlp_hls_audio", "ytdlp_two_videos", "ytdlp_several"}


JOURNEYS = {
    "first_start": journey_first_start,
    "second_start": journey_second_start,
    "download": journey_download,
    "convert": journey_convert,
    "audio_mp3": journey_audio_mp3,
    "cancel": journey_cancel,
    "fault": journey_fault,
    "save_log": journey_save_log,
    "close": journey_close,
    "close_normalising": journey_close_normalising,
    "format_switch": journey_format_switch,
    "conversion_error": journey_conversion_error,
    "cancel_check": journey_cancel_check,
    "ytdlp_html5": journey_ytdlp_html5,
    "ytdlp_hls_audio": journey_ytdlp_hls_audio,
    "ytdlp_two_videos": journey_ytdlp_two_videos,
    "ytdlp_several": journey_ytdlp_several,
}


# --- a newcomer's first run: the default download folder ----------------------

def type_folder(s, path):
    """Replaces the folder field's text as a user types it."""
    left, top, width, height = LAYOUT["folderField"]
    s.click_at(left + width // 2, top + height // 2)
    s.keys("ctrl+a", "BackSpace")
    s.run(["xdotool", "type", "--delay", "20", path])
    time.sleep(0.3)


def journey_default_folder(s):
    # A home without Downloads: the first start makes it and Download lands there.
    s.start_app(make_downloads=False)
    wait_for("the folder marker on", lambda: s.marker("folderMarker") == "on", 10)
    expect("Downloads made at the first start", os.path.isdir(s.downloads), True)
    s.screenshot("first-start")
    s.check_url(s.watch_url)
    s.click("downloadButton")
    path = s.wait_file(r"\.MP4$")
    with open(os.path.join(s.args.media, "clip.mp4"), "rb") as f, open(path, "rb") as g:
        expect("download in the new folder is the served stream", f.read() == g.read(), True)

    # Closed, cfg.txt holds the default folder; gone again, the next start makes it again.
    s.click("closeButton")
    expect("exit code after Close", s.ended(30), 0)
    expect("folder in cfg.txt", read_cfg(s)[0], s.downloads)
    shutil.rmtree(s.downloads)
    s.start_app(make_downloads=False)
    wait_for("the folder marker on", lambda: s.marker("folderMarker") == "on", 10)
    expect("Downloads made at the second start", os.path.isdir(s.downloads), True)

    # A folder typed by hand that does not exist stays red and is not made,
    # neither by Download nor, stored in cfg.txt, by the next start.
    typed = os.path.join(s.home, "typed", "videos")
    type_folder(s, typed)
    s.check_url(s.watch_url)
    expect("folder marker for the typed folder", s.marker("folderMarker"), "off")
    s.click("downloadButton")
    time.sleep(2)
    s.screenshot("typed-folder-red")
    expect("typed folder made", os.path.exists(os.path.join(s.home, "typed")), False)
    s.click("closeButton")
    expect("exit code after Close", s.ended(30), 0)
    expect("folder in cfg.txt", read_cfg(s)[0], typed)
    s.start_app(make_downloads=False)
    time.sleep(1)  # past the start-up reset that sets the markers
    expect("folder marker after a start with the typed folder", s.marker("folderMarker"), "off")
    expect("typed folder made", os.path.exists(os.path.join(s.home, "typed")), False)
    s.screenshot("typed-folder-stored")


JOURNEYS["default_folder"] = journey_default_folder


def prepare_media(args):
    """Makes the demo media once, so that parallel journeys only read it."""
    proc = subprocess.Popen([args.site, "--port", "0", "--media-dir", args.media],
                            stdout=subprocess.PIPE, text=True, start_new_session=True,
                            preexec_fn=die_with_parent)
    try:
        line = proc.stdout.readline().strip()
        if not line.startswith("http://"):
            raise Failure("the demo site could not make its media in %s" % args.media)
        log("demo media ready in %s" % args.media)
    finally:
        proc.terminate()
        proc.wait()
    make_extra_media(args.media)


def make_extra_media(media):
    sources = {
        "long": ["-f", "lavfi", "-i", "testsrc=d=%d:s=64x48:r=5" % LONG_SECONDS,
                 "-f", "lavfi", "-i", "sine=f=440:d=%d:r=44100" % LONG_SECONDS,
                 "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"],
        "silent": ["-f", "lavfi", "-i", "testsrc=d=3:s=320x240:r=25", "-c:v", "libx264", "-an"],
    }
    # Everything of the demo media but clip.mp4 (the yt-dlp pages' media
    # too), so that the extra sites have nothing to make.
    shared = [n for n in os.listdir(media)
              if n != "clip.mp4" and n not in sources and not n.endswith(".part")]
    for name, args in sources.items():
        folder = os.path.join(media, name)
        target = os.path.join(folder, "clip.mp4")
        os.makedirs(folder, exist_ok=True)
        for entry in shared:
            link = os.path.join(folder, entry)
            if not os.path.lexists(link):
                os.symlink(os.path.join(media, entry), link)
        if os.path.exists(target):
            continue
        partial = target + ".%d.part" % os.getpid()
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y"] + args +
                       ["-f", "mp4", partial], check=True, timeout=300)
        os.rename(partial, target)
        log("%s media ready in %s" % (name, folder))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--journey", choices=sorted(JOURNEYS))
    parser.add_argument("--prepare-media", action="store_true")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--tavrix", help="the built tavrix program")
    parser.add_argument("--site", help="the built demo-site program")
    parser.add_argument("--media", help="folder of the demo media")
    parser.add_argument("--artifacts", help="folder for screenshots and logs")
    parser.add_argument("--keep", action="store_true", help="keep the private folder")
    args = parser.parse_args()
    if args.list:
        print("\n".join(JOURNEYS))
        return 0
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        print("missing programs: %s (scripts/install-deps installs them)" % " ".join(missing))
        return 1
    for name in ("tavrix", "site", "media", "artifacts"):
        if not getattr(args, name):
            parser.error("--%s is required" % name)
    if args.prepare_media:
        prepare_media(args)
        return 0
    if not args.journey:
        parser.error("--journey or --prepare-media is required")
    if args.journey in YTDLP_JOURNEYS and not ytdlp_program():
        print("yt-dlp not found (PATH or TAVRIX_YTDLP; scripts/install-deps installs it): "
              "journey %s skipped" % args.journey)
        return SKIPPED

    session = Session(args, args.journey)

    def on_signal(number, _):
        raise Failure("stopped by signal %d" % number)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    try:
        session.start_x()
        session.start_bus()
        session.start_site()
        JOURNEYS[args.journey](session)
        log("journey %s passed" % args.journey)
        return 0
    except (Failure, subprocess.TimeoutExpired) as error:
        log("FAILED: %s" % error)
        if session.display:
            try:
                session.screenshot("failure")
            except (Failure, subprocess.TimeoutExpired, OSError):
                pass
        if session.args.keep:
            log("private folder kept: %s" % session.root)
        return 1
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
