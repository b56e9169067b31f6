"""The example site (examples/site) in a real browser: headless Chromium,
driven through chromedriver's HTTP interface (the W3C WebDriver protocol)
with urllib, fills in the guestbook's form, searches it, has the session
remember a name, and chats between two tabs.

    python3 site_test.py              (WISP_BIN names build/bin; make site-test)

Chromium and chromedriver come from the distribution's packages (chromium,
chromium-driver). When they are missing the test installs them if it runs
as root, and otherwise skips with a message. It is not part of `make test`:
the install alone can take minutes.
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

import harness

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.path.join(HERE, "..", "..", "examples", "site")
WAIT = 15  # seconds for anything the page does by itself (a redirect, a message)


def find_browser():
    """Paths of chromium and chromedriver, installing them as root when missing."""
    def both():
        return shutil.which("chromium"), shutil.which("chromedriver")
    found = both()
    if all(found) or os.geteuid() != 0 or not shutil.which("apt-get"):
        return found
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "update", "-qq"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600)
    subprocess.run(["apt-get", "install", "-y", "-qq", "chromium", "chromium-driver"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800)
    return both()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def site_files():
    """Every file of the example site's wwwroot, by its path inside it."""
    root = os.path.join(SITE, "wwwroot")
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


class Driver:
    """A chromedriver session: each method is one call of the protocol."""
    ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

    def __init__(self, chromium, chromedriver, profile):
        self.port = free_port()
        self.proc = subprocess.Popen([chromedriver, "--port=%d" % self.port],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d" % self.port
        deadline = time.monotonic() + 30
        while True:
            try:
                if self.call("GET", "/status")["ready"]:
                    break
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise RuntimeError("chromedriver did not start")
            time.sleep(0.2)
        options = {"binary": chromium,
                   "args": ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                            "--no-first-run", "--disable-background-networking",
                            "--disable-component-update", "--disable-sync",
                            "--user-data-dir=" + profile]}
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome",
                                                 "goog:chromeOptions": options}}}
        self.session = "/session/" + self.call("POST", "/session", caps)["sessionId"]

    def call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        if method == "POST" and data is None:
            data = b"{}"
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as reply:
                return json.loads(reply.read().decode())["value"]
        except urllib.error.HTTPError as e:
            raise AssertionError("%s %s: %s" % (method, path, e.read().decode()[:500]))

    def go(self, url):
        self.call("POST", self.session + "/url", {"url": url})

    def find(self, css):
        found = self.call("POST", self.session + "/element", {"using": "css selector", "value": css})
        return found[self.ELEMENT]

    def type(self, css, text):
        element = self.find(css)
        self.call("POST", self.session + "/element/%s/clear" % element)
        self.call("POST", self.session + "/element/%s/value" % element, {"text": text})

    def click(self, css):
        self.call("POST", self.session + "/element/%s/click" % self.find(css))

    def run(self, script, *args):
        return self.call("POST", self.session + "/execute/sync", {"script": script, "args": list(args)})

    def text(self, css):
        return self.run("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;",
                        css)

    def wait_text(self, css, part):
        """Waits until the element's text holds part; its text."""
        deadline = time.monotonic() + WAIT
        while True:
            text = self.text(css)
            if text is not None and part in text:
                return text
            if time.monotonic() > deadline:
                raise AssertionError("%r never showed %r; it shows %r" % (css, part, text))
            time.sleep(0.1)

    def url(self):
        return self.call("GET", self.session + "/url")

    def new_tab(self):
        handle = self.call("POST", self.session + "/window/new", {"type": "tab"})["handle"]
        return handle

    def window(self):
        return self.call("GET", self.session + "/window")

    def switch(self, handle):
        self.call("POST", self.session + "/window", {"handle": handle})

    def quit(self):
        try:
            self.call("DELETE", self.session)
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Site(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        chromium, chromedriver = find_browser()
        if not (chromium and chromedriver):
            raise unittest.SkipTest("skipped: Chromium or chromedriver is not installed and cannot "
                                    "be installed without root")
        with open(os.path.join(SITE, "server.vbs")) as f:
            script = f.read()
        cls.server = harness.Server(site_files(), script=script, command=[
            os.path.join(os.path.abspath(harness.BIN), "wisp"), "server.vbs", "/port:0"])
        cls.server.start()
        cls.home = "http://127.0.0.1:%d" % cls.server.port
        cls.profile = tempfile.mkdtemp(prefix="arbor-site-")
        cls.browser = Driver(chromium, chromedriver, cls.profile)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        rc = cls.server.stop()
        assert rc == 0, (rc, cls.server.err)
        assert b"![" not in cls.server.err, cls.server.err   # no page failed

    def test_1_home_page_is_styled(self):
        b = self.browser
        b.go(self.home + "/")
        self.assertEqual("Welcome, visitor", b.text("#greeting"))
        # The stylesheet arrived and applies: the header has the site's colour.
        colour = b.run("return getComputedStyle(document.querySelector('header')).backgroundColor;")
        self.assertEqual("rgb(47, 111, 79)", colour)

    def test_2_the_session_remembers_the_name(self):
        b = self.browser
        b.go(self.home + "/name.arb")
        self.assertIn("does not know your name", b.text("#known"))
        b.type("#name", "Ada <the first>")
        b.click("#remember")
        b.wait_text("#known", "Ada <the first>")   # after the redirect, shown as text
        b.go(self.home + "/")
        self.assertEqual("Welcome back, Ada <the first>", b.text("#greeting"))

    def test_3_the_guestbook_takes_a_form_and_shows_it(self):
        b = self.browser
        b.go(self.home + "/guestbook.arb")
        self.assertEqual("Ada <the first>", b.run("return document.querySelector('#name').value;"))
        b.type("#message", "")
        b.click("#sign")
        b.wait_text("#problem", "Please write your name and a message.")
        b.type("#message", "Hello from the browser & <b>friends</b>")
        b.click("#sign")
        b.wait_text("#entries", "Hello from the browser & <b>friends</b>")
        self.assertTrue(b.url().endswith("/guestbook.arb"), b.url())   # back to a GET
        self.assertIn("Ada <the first>", b.text("#entries"))
        b.type("#name", "Bob")
        b.type("#message", "second entry")
        b.click("#sign")
        entries = b.wait_text("#entries", "second entry")
        self.assertLess(entries.index("second entry"), entries.index("Hello from the browser"))

    def test_4_search_goes_through_the_query_string(self):
        b = self.browser
        b.go(self.home + "/search.arb")
        b.type("#q", "BROWSER")
        b.click("#go")
        b.wait_text("#summary", "1 entry with")
        self.assertIn("q=BROWSER", b.url())
        self.assertEqual(["browser"], b.run(
            "return [...document.querySelectorAll('#results mark')].map(m => m.textContent);"))
        b.go(self.home + "/search.arb?q=entr")
        b.wait_text("#summary", "1 entry with")
        b.go(self.home + "/search.arb?q=nobody%20wrote%20this")
        b.wait_text("#summary", "0 entries with")

    def test_5_the_chat_reaches_the_other_tab(self):
        b = self.browser
        first = b.window()
        b.go(self.home + "/chat.html")
        b.wait_text("#status", "open")
        b.type("#nick", "ann")
        b.click("#enter")
        b.wait_text("#log", "* ann joined")
        second = b.new_tab()
        b.switch(second)
        b.go(self.home + "/chat.html")
        b.wait_text("#status", "open")
        b.type("#nick", "bob")
        b.click("#enter")
        b.wait_text("#log", "* bob joined")
        b.switch(first)
        b.wait_text("#log", "* bob joined")
        b.type("#text", "hello bob <3")
        b.click("#send")
        b.wait_text("#log", "ann: hello bob <3")
        b.switch(second)
        b.wait_text("#log", "ann: hello bob <3")
        b.type("#text", "hi ann")
        b.click("#send")
        b.switch(first)
        b.wait_text("#log", "bob: hi ann")
        # A tab that closes is heard of by the other.
        b.switch(second)
        b.call("DELETE", b.session + "/window")
        b.switch(first)
        b.wait_text("#log", "* bob left")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
