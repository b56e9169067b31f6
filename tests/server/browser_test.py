"""One test in a real browser: headless Chromium loads a page whose script
opens a WebSocket to the server, sends a message and writes the echoed
reply into the page; the DOM the browser dumps must show it.

Chromium comes from the distribution's package. When it is missing, the
test installs it if it runs as root, and otherwise skips with a message.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness

PAGE = """<!DOCTYPE html>
<html><body>
<p id="reply">waiting</p>
<script>
const ws = new WebSocket("ws://" + location.host + "/echo.vbs");
ws.onopen = () => ws.send("from the browser");
ws.onmessage = (e) => { document.getElementById("reply").textContent = "got " + e.data; };
</script>
</body></html>
"""

ECHO = """Sub on_data(message)
    Client.Send "echo: " & message
End Sub
"""


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    if os.geteuid() != 0:
        return None
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "update", "-qq"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    subprocess.run(["apt-get", "install", "-y", "-qq", "chromium"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1200)
    return shutil.which("chromium")


class Browser(unittest.TestCase):
    def test_websocket_echo_reaches_the_page(self):
        chromium = find_chromium()
        if not chromium:
            self.skipTest("Chromium is not installed and cannot be installed without root")
        server = harness.Server({"page.html": PAGE, "echo.vbs": ECHO})
        server.start()
        profile = tempfile.mkdtemp(prefix="arbor-browser-")
        try:
            # The WebSocket runs in real time while the browser's clock is
            # virtual, so a dump can come before the reply: a few tries.
            for attempt in range(5):
                dom = subprocess.run(
                    [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                     "--no-first-run", "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + profile, "--virtual-time-budget=10000",
                     "--dump-dom", "http://%s:%d/page.html" % (harness.HOST, harness.PORT)],
                    capture_output=True, timeout=120).stdout.decode("utf-8", "replace")
                if "got echo" in dom:
                    break
        finally:
            server.stop()
            shutil.rmtree(profile, ignore_errors=True)
        self.assertIn("got echo: from the browser", dom)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
