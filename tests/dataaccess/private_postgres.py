"""A private PostgreSQL server for tests and benchmarks: initdb and pg_ctl
in a temporary folder, listening on a Unix socket only (no TCP port), with
a password for its one user. Run as root, the server runs as the user
`nobody` (the server refuses to run as root).

    with PrivatePostgres() as pg:          # or PrivatePostgres.find() is None: skip
        pg.source("site")                  # a connection string for database "site"
        pg.create_database("site")
"""
import glob
import os
import shutil
import subprocess
import tempfile

USER = "ledger"
PASSWORD = "pw-Ledger-7781"


def server_bin():
    """The folder of initdb and pg_ctl, or None."""
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"),
                   key=lambda p: int(p.split("/")[4]) if p.split("/")[4].isdigit() else 0)
    if found:
        return os.path.dirname(found[-1])
    initdb = shutil.which("initdb")
    return os.path.dirname(initdb) if initdb else None


def missing():
    """Why a private server cannot run here, or None."""
    if not server_bin():
        return "PostgreSQL server programs (initdb, pg_ctl) not found: install the postgresql package"
    if os.getuid() == 0 and not shutil.which("setpriv"):
        return "running as root without setpriv to start the server as another user"
    return None


class PrivatePostgres:
    def __init__(self, wisp):
        self.wisp = wisp
        self.bin = server_bin()
        self.dir = tempfile.mkdtemp(prefix="ledger-pg-")
        self.data = os.path.join(self.dir, "data")
        self.socket = self.dir

    def _as_owner(self, argv):
        if os.getuid() == 0:
            return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"] + argv
        return argv

    def __enter__(self):
        if os.getuid() == 0:
            os.chown(self.dir, 65534, 65534)
        os.chmod(self.dir, 0o700)
        pwfile = os.path.join(self.dir, "pw")
        with open(pwfile, "w") as f:
            f.write(PASSWORD + "\n")
        if os.getuid() == 0:
            os.chown(pwfile, 65534, 65534)
        env = dict(os.environ, LC_ALL="C.UTF-8", HOME=self.dir)
        subprocess.run(self._as_owner([os.path.join(self.bin, "initdb"), "-D", self.data, "-U", USER,
                                       "--auth=scram-sha-256", "--pwfile=" + pwfile, "-E", "UTF8",
                                       "--no-sync"]),
                       check=True, capture_output=True, env=env, cwd=self.dir)
        options = ("-c listen_addresses='' -k %s -c port=5432 -c fsync=off -c synchronous_commit=off "
                   "-c full_page_writes=off -c max_connections=120 -c shared_buffers=32MB" % self.socket)
        subprocess.run(self._as_owner([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-o", options,
                                       "-l", os.path.join(self.dir, "log"), "-w", "-t", "60", "start"]),
                       check=True, capture_output=True, env=env, cwd=self.dir)
        return self

    def __exit__(self, *exc):
        env = dict(os.environ, LC_ALL="C.UTF-8", HOME=self.dir)
        subprocess.run(self._as_owner([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m", "immediate",
                                       "-w", "stop"]), capture_output=True, env=env, cwd=self.dir)
        shutil.rmtree(self.dir, ignore_errors=True)

    def source(self, database, password=PASSWORD):
        return "Driver=PostgreSQL;Host=%s;Database=%s;User=%s;Password=%s" % (
            self.socket, database, USER, password)

    def run(self, script, database="postgres"):
        """Runs a script through wisp with `cs` set to the database's
        connection string; (status, stdout, stderr)."""
        with tempfile.TemporaryDirectory() as cwd:
            path = os.path.join(cwd, "t.vbs")
            with open(path, "w") as f:
                f.write('cs = "%s"\n' % self.source(database) + script)
            env = dict(os.environ, LC_ALL="C.UTF-8")
            env.pop("REGISTRY", None)
            p = subprocess.run([self.wisp, path], cwd=cwd, env=env, capture_output=True, timeout=120)
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")

    def create_database(self, name):
        rc, out, err = self.run('Set c = CreateObject("Ledger.Connection")\nc.Open cs\n'
                                'c.Execute "CREATE DATABASE %s"\n' % name)
        if rc != 0:
            raise RuntimeError("CREATE DATABASE %s: %s %s" % (name, out, err))
