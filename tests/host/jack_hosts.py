#!/usr/bin/env python3
"""Nimb under a running JACK server, as a Linux user runs it.

Starts its own JACK server (dummy backend, a private server name), then:
1. the LV2 bundle in jalv.gtk3, an independent LV2 host, with Nimb's own
   window on the X display the tests run under; jalv's dump of what passes
   between plug-in and host must show
   - every parameter's current value after instantiation, with its declared
     type (float, int for choices, bool for toggles);
   - jalv's patch:Get answered with every value;
   - a knob turned in Nimb's window (mouse wheel through the X server)
     reported to the host as it happens;
2. the Standalone application, which must register its ports with JACK
   although ALSA offers a device too.
Every process it starts is stopped by its process id.

usage: jack_hosts.py LV2_BUNDLE_DIR PLUGIN_URI STANDALONE_EXECUTABLE
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BUNDLE, URI, STANDALONE = sys.argv[1], sys.argv[2], sys.argv[3]
PARAMETER_COUNT = 101
# Where the Mix knob's face sits in Nimb's window (design canvas, scale 1).
MIX_KNOB = (998, 585)


def wait_for(what, condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError(f"timed out after {timeout} s waiting for {what}")


def stop(process):
    if process.poll() is None:
        os.kill(process.pid, signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.kill(process.pid, signal.SIGKILL)
            process.wait()


def dumped(dump_path):
    """jalv's dump as (direction, text) per message, in the order the host saw them."""
    with open(dump_path, encoding="utf-8", errors="replace") as f:
        blocks = f.read().split("## ")
    return [("to host" if b.startswith("Plugin => UI") else "to plug-in", b)
            for b in blocks if b.startswith(("Plugin => UI", "UI => Plugin"))]


def values_sent(dump_path, after_get=False):
    """(property, value text) of each patch:Set from plug-in to host, in order;
    with after_get, only those after the host's first patch:Get."""
    found, seen_get = [], False
    for direction, block in dumped(dump_path):
        if direction == "to plug-in":
            seen_get = seen_get or "patch:Get" in block
            continue
        prop = re.search(r"patch:property <[^>]*:([A-Za-z0-9_]+)>", block)
        value = re.search(r"patch:value (.+?) \.\s*$", block, re.S)
        if "patch:Set" in block and prop and value and (seen_get or not after_get):
            found.append((prop.group(1), value.group(1)))
    return found


def window_of_size(width, height):
    """Absolute position of a window of this size on the display, if one shows."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=20).stdout
    for line in tree.splitlines():
        m = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
        if m and (int(m.group(1)), int(m.group(2))) == (width, height):
            return int(m.group(3)), int(m.group(4))
    return None


def main():
    scratch = tempfile.mkdtemp(prefix="nimb-jalv-")
    server = f"nimb-test-{os.getpid()}"
    env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=os.path.join(scratch, ".config"),
               LV2_PATH=os.path.join(scratch, "lv2"),
               JACK_DEFAULT_SERVER=server, JACK_NO_START_SERVER="1", JACK_NO_AUDIO_RESERVATION="1",
               NO_AT_BRIDGE="1")  # GTK would look for an accessibility bus
    shutil.copytree(BUNDLE, os.path.join(scratch, "lv2", os.path.basename(BUNDLE)))
    dump = os.path.join(scratch, "jalv-dump.txt")
    jack = jalv = standalone = None
    try:
        jack = subprocess.Popen(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512"],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the JACK server", lambda: subprocess.run(["jack_lsp"], env=env, capture_output=True,
                                                             timeout=20).returncode == 0, 60)

        with open(dump, "w") as out:
            jalv = subprocess.Popen(["stdbuf", "-oL", "jalv.gtk3", "-d", URI], env=env, stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT)

        # Values after instantiation and in answer to jalv's patch:Get (the two
        # reports are one when the request comes before the first block).
        wait_for("every value after jalv's patch:Get",
                 lambda: len(dict(values_sent(dump, after_get=True))) >= PARAMETER_COUNT or jalv.poll() is not None,
                 120)
        assert jalv.poll() is None, "jalv ended early:\n" + open(dump, errors="replace").read()[-3000:]
        first = dict(values_sent(dump)[:PARAMETER_COUNT])
        assert len(first) == PARAMETER_COUNT, f"{len(first)} distinct values in the first report"
        expected = {"output": '"-3.0"^^xsd:float', "freeze": "false", "division": '"2"^^xsd:int'}
        for name, text in expected.items():
            assert first.get(name) == text, f"{name}: {first.get(name)} (expected {text})"
        mix_before = float(re.search(r'"([-0-9.e]+)"', first["mix"]).group(1))

        # A knob in Nimb's own window, turned by the mouse wheel.
        position = wait_for("Nimb's window", lambda: window_of_size(1120, 760), 60)
        reports_before = len(values_sent(dump))
        x, y = position[0] + MIX_KNOB[0], position[1] + MIX_KNOB[1]
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", "3", "4"],
                       env=env, check=True, timeout=20)

        def mix_reported():
            later = [v for p, v in values_sent(dump)[reports_before:] if p == "mix"]
            return later and abs(float(re.search(r'"([-0-9.e]+)"', later[-1]).group(1)) - mix_before) > 1e-3

        wait_for("the turned Mix knob to reach jalv", mix_reported, 60)
        stop(jalv)
        print("jalv: every value, the answer to patch:Get and the turned knob reached the host")

        # ALSA gets a device of its own (a null PCM), so JACK is chosen over a
        # working ALSA, as on a machine with a sound card.
        alsa_config = os.path.join(scratch, "asound.conf")
        with open(alsa_config, "w") as f:
            f.write('pcm.nimbtest { type null\n hint { show on description "Nimb test device" } }\n')
        standalone = subprocess.Popen([STANDALONE], env=dict(env, ALSA_CONFIG_PATH=alsa_config),
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def standalone_ports():
            listed = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True, timeout=20).stdout
            return [p for p in listed.splitlines() if p.startswith("Veltra Nimb:")]

        ports = wait_for("the Standalone's JACK ports", lambda: standalone_ports() or standalone.poll() is not None, 90)
        assert standalone.poll() is None, f"the Standalone ended with {standalone.returncode}"
        print("Standalone registered with JACK:", ", ".join(ports))
    finally:
        for process in (standalone, jalv, jack):
            if process is not None:
                stop(process)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
