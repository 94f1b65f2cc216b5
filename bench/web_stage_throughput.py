#!/usr/bin/env python3
"""The stage throughput workload (bench/stage_throughput.py: a 40 x 30 cell view, one shader, N
scripted walking objects) in headless Chromium and natively in the same run: for each object
count, the page from WEB_BUILD (make build-web) and the Linux executable from BUILD each run it for
SECONDS, and the passes per second of both are printed (and the native CPU per pass: in the page
os.clock reads the wall clock), then the most objects
each held at 66.7 passes a second (at least 66 measured). Needs tests/web's puppeteer-core
(make test-web installs it).
Usage: bench/web_stage_throughput.py [BUILD] [WEB_BUILD] [SECONDS] [OBJECTS...]"""
import importlib.util, json, os, shutil, subprocess, sys, tempfile, time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
spec = importlib.util.spec_from_file_location("stage_throughput", os.path.join(here, "stage_throughput.py"))
stage = importlib.util.module_from_spec(spec)
spec.loader.exec_module(stage)

build = sys.argv[1] if len(sys.argv) > 1 else "build"
web_build = sys.argv[2] if len(sys.argv) > 2 else "build-web"
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
counts = [int(n) for n in sys.argv[4:]] or [1000, 2000, 3000, 4000, 6000, 8000]
HELD = 66.0

DRIVER = r"""
const puppeteer = require(process.argv[2]);
(async () => {
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: 'new',
                                           args: ['--no-sandbox', '--disable-gpu'] });
  const page = await browser.newPage();
  const line = new Promise((resolve) => page.on('console', (m) => {
    const t = m.text();
    if (/^passes /.test(t) || /^engine exited/.test(t)) resolve(t);
  }));
  await page.goto(process.argv[3]);
  console.log(await line);
  await browser.close();
})();
"""


def native(objects):
    work = tempfile.mkdtemp(prefix="tovik-bench.")
    try:
        game = stage.make_game(build, work)
        display = ":%d" % (90 + os.getpid() % 100)
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        subprocess.run([os.path.join(game, "tovik"), str(seconds), str(objects)],
                       env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        xvfb.terminate()
        return stage.parse(open(os.path.join(game, "Logs/Script.log")).read())
    finally:
        shutil.rmtree(work)


def web(objects, pages, port):
    url = "http://127.0.0.1:%d/game-web/index.html?%s&%d" % (port, seconds, objects)
    out = subprocess.run(["node", os.path.join(pages, "driver.cjs"),
                          os.path.join(root, "tests/web/node_modules/puppeteer-core"), url],
                         capture_output=True, text=True, timeout=120 + seconds).stdout
    return stage.parse(out)


def show(name, result, cpu_known=True):
    if not result:
        return "%s: no result" % name, 0
    passes, elapsed, cpu = result[:3]
    rate = passes / elapsed
    if not cpu_known:
        return "%s %.1f passes/s" % (name, rate), rate
    return "%s %.1f passes/s, %.2f ms CPU a pass" % (name, rate, 1000 * cpu / passes), rate


work = tempfile.mkdtemp(prefix="tovik-webbench.")
server = None
try:
    game = stage.make_game(web_build, work)
    pages = os.path.join(work, "pages")
    subprocess.run([os.path.join(root, "scripts/web/make-page.sh"), web_build, game, pages],
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(pages, "driver.cjs"), "w") as f:
        f.write(DRIVER)
    server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "-d", pages],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(server.stdout.readline().split("port ")[1].split()[0])
    held = {"browser": 0, "native": 0}
    for objects in counts:
        w, web_rate = show("browser", web(objects, pages, port), False)
        n, native_rate = show("native", native(objects))
        print("%5d objects: %s; %s" % (objects, w, n), flush=True)
        if web_rate >= HELD: held["browser"] = max(held["browser"], objects)
        if native_rate >= HELD: held["native"] = max(held["native"], objects)
    print("most objects held at 66.7 passes/s: browser %d, native %d (of %s)" %
          (held["browser"], held["native"], " ".join(map(str, counts))))
    with open("/proc/loadavg") as f:
        print("load average: %s" % " ".join(f.read().split()[:3]))
finally:
    if server:
        server.terminate()
    shutil.rmtree(work)
