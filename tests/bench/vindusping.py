#!/usr/bin/env python3
"""Measures from outside how promptly the program's window answers.

vindusping.py PROGRAM [ARGUMENT...]: starts an Xvfb server of its own, runs
PROGRAM with its arguments on it, and sends the program's window the window
manager's _NET_WM_PING every 10 ms until the program ends. The window answers
each ping from its event loop, so the time to the answer is how long an event
waits there. Prints one line: "svar: N median M ms p99 P ms lengst L ms
ubesvart U status S". The environment passes to the program, with DISPLAY set
and QT_QPA_PLATFORM=xcb.
"""

import os
import select
import statistics
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.error import XError
from Xlib.protocol import event

INTERVALL = 0.010


def start_xvfb():
    les, skriv = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(skriv), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(skriv,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(skriv)
    nummer = b""
    while not nummer.endswith(b"\n"):
        biter = os.read(les, 16)
        if not biter:
            raise SystemExit("Xvfb startet ikke")
        nummer += biter
    os.close(les)
    return xvfb, ":" + nummer.decode().strip()


def finn_vindu(d, pid, ping):
    """The program's top-level window that takes _NET_WM_PING, or None."""
    pid_atom = d.intern_atom("_NET_WM_PID")
    protokoller = d.intern_atom("WM_PROTOCOLS")
    try:
        barn = d.screen().root.query_tree().children
    except XError:
        return None
    for v in barn:
        try:
            p = v.get_full_property(pid_atom, X.AnyPropertyType)
            if not p or p.value[0] != pid:
                continue
            prot = v.get_full_property(protokoller, X.AnyPropertyType)
            if prot and ping in prot.value:
                return v
        except XError:
            continue
    return None


def main():
    if len(sys.argv) < 2:
        raise SystemExit("bruk: vindusping.py PROGRAM [ARGUMENT...]")
    xvfb, skjerm = start_xvfb()
    try:
        d = display.Display(skjerm)
        # A ping that reaches a window as it closes fails quietly.
        d.set_error_handler(lambda *_: None)
        rot = d.screen().root
        # The window sends its answer to the root window, to those that
        # listen there for structure events (as a window manager does).
        rot.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
        ping = d.intern_atom("_NET_WM_PING")
        protokoller = d.intern_atom("WM_PROTOCOLS")
        miljo = dict(os.environ, DISPLAY=skjerm, QT_QPA_PLATFORM="xcb")
        program = subprocess.Popen(sys.argv[1:], env=miljo, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        vindu = None
        sendt = {}  # ping number -> time sent
        svar = []
        nummer = 0
        neste = time.monotonic()
        while program.poll() is None:
            na = time.monotonic()
            if vindu is None:
                vindu = finn_vindu(d, program.pid, ping)
                if vindu is None:
                    time.sleep(INTERVALL)
                    continue
                neste = na
            if na >= neste:
                nummer += 1
                ev = event.ClientMessage(
                    window=vindu, client_type=protokoller, data=(32, [ping, nummer, vindu.id, 0, 0])
                )
                try:
                    vindu.send_event(ev, event_mask=0)
                    d.flush()
                except XError:
                    break
                sendt[nummer] = na
                neste += INTERVALL
                if neste < na:
                    neste = na + INTERVALL
            select.select([d.fileno()], [], [], max(0.0, neste - time.monotonic()))
            while d.pending_events():
                e = d.next_event()
                if e.type == X.ClientMessage and e.client_type == protokoller:
                    felt = e.data[1]
                    if felt[0] == ping and felt[1] in sendt:
                        svar.append(time.monotonic() - sendt.pop(felt[1]))
        status = program.wait()
        # Pings still unanswered when the program ended: it was closing down.
        ubesvart = len(sendt)
        if not svar:
            print("svar: 0 (fant ikke vinduet, eller det svarte aldri) status %d" % status)
            return 1
        ms = sorted(x * 1000 for x in svar)
        p99 = ms[min(len(ms) - 1, int(len(ms) * 0.99))]
        lengst = ms[-1]
        print(
            "svar: %d median %.1f ms p99 %.1f ms lengst %.1f ms ubesvart %d status %d"
            % (len(ms), statistics.median(ms), p99, lengst, ubesvart, status)
        )
        return 0
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
