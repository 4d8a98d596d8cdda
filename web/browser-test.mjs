// The browser test: the web build in headless Chromium, driven over the DevTools protocol on a
// pipe (no extra package). It opens the page at a phone's size with a script in its address
// (the --script commands), reads the state lines the page prints, and checks them as a player
// would see the game: money grows, an upgrade is bought, a finger and the mouse press buttons,
// Esc and the back gesture close a window, a hidden tab and a page being left save at once
// (the first checked by killing the browser), a reload finds the save, a damaged save is kept
// aside, a second tab waits while the first plays, and after a first visit the page plays
// without a network (the service worker). It
// also saves a screenshot at density 2 and checks that it is not blank. The page asks the
// browser to keep its saves; a workshop exported in the desktop game's saves window imports in
// the page after a refused damaged code, the page keeps the replaced game as a backup in
// IndexedDB and a rotating backup of the imported one, and the page's export imports back on
// the desktop, to the cent. A rich workshop is closed for the next one in the page, and a
// reload finds it. The desktop game is $SPOOLHAVEN_DESKTOP_BINARY (scripts/web passes one).
//   node web/browser-test.mjs URL OUT_DIR [--bench | --shot]
// --bench prints the load and frame figures of a longer run instead (docs/performance.md);
// --shot writes OUT_DIR/web-phone.png, the workshop on a phone at density 2, and the pictures of
// the large text size, of reduced motion, of the milestones and of the gem shop, for the README.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";

const [baseUrl, outDir] = process.argv.slice(2, 4);
const bench = process.argv.includes("--bench");
const shotOnly = process.argv.includes("--shot");
if (!baseUrl || !outDir) {
  console.error("usage: node web/browser-test.mjs URL OUT_DIR [--bench]");
  process.exit(2);
}
// A phone's size in CSS pixels. The software GPU pays for every device pixel, so the game is
// played at density 1 and drawn at density 2 for the screenshot and the density check.
const phone = { width: 390, height: 844, deviceScaleFactor: 1 };
const dense = 2;

// ---------------------------------------------------------------- the browser over a pipe
class Browser {
  constructor(profile) {
    const flags = [
      "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--remote-debugging-pipe",
      `--user-data-dir=${profile}`, "--no-first-run", "--no-default-browser-check", "--disable-extensions",
      "--autoplay-policy=user-gesture-required", `--window-size=${phone.width},${phone.height}`, "about:blank",
    ];
    // Chromium's sandbox refuses to start as root; nowhere else is it turned off.
    if (process.getuid && process.getuid() === 0) flags.unshift("--no-sandbox");
    this.child = spawn(process.env.CHROMIUM || "chromium", flags, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    this.stderr = "";
    this.child.stderr.on("data", (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    this.child.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end; (end = buffer.indexOf(0)) >= 0; buffer = buffer.subarray(end + 1)) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        if (message.id && this.pending.has(message.id)) {
          const { resolve, reject } = this.pending.get(message.id);
          this.pending.delete(message.id);
          message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
        } else {
          for (const listener of this.listeners) listener(message);
        }
      }
    });
    this.exited = new Promise((resolve) => this.child.on("exit", resolve));
  }
  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  kill() { this.child.kill("SIGKILL"); }
  async close() {
    try { await this.send("Browser.close"); } catch { /* gone already */ }
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}

// One tab: its console lines, in order, and a way to wait for one.
async function openTab(browser, targetId) {
  const { targetInfos } = await browser.send("Target.getTargets");
  const page = targetInfos.find((t) => t.type === "page" && (!targetId || t.targetId === targetId));
  const { sessionId } = await browser.send("Target.attachToTarget", { targetId: page.targetId, flatten: true });
  const tab = {
    lines: [],
    waiters: [],
    send: (method, params) => browser.send(method, params, sessionId),
  };
  browser.listeners.push((m) => {
    if (m.sessionId !== sessionId) return;
    let text = null;
    if (m.method === "Runtime.consoleAPICalled") text = m.params.args.map((a) => a.value ?? a.description ?? "").join(" ");
    if (m.method === "Runtime.exceptionThrown") text = "page exception: " + (m.params.exceptionDetails.exception?.description ?? m.params.exceptionDetails.text);
    if (text === null) return;
    tab.lines.push(text);
    if (process.env.SPOOLHAVEN_WEB_VERBOSE) console.log("  [page] " + text.slice(0, 300));
    for (const w of [...tab.waiters]) if (w.test(text)) { tab.waiters.splice(tab.waiters.indexOf(w), 1); w.resolve(text); }
  });
  await tab.send("Runtime.enable");
  await tab.send("Page.enable");
  await tab.send("Emulation.setDeviceMetricsOverride", { ...phone, mobile: true });
  await tab.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  tab.waitFor = (test, seconds, what) => {
    const found = tab.lines.find(test);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      // Cleared once the line comes: a pending timer would keep Node from exiting after the
      // last check until it ran out.
      const timer = setTimeout(() => reject(new Error(`no ${what} within ${seconds} s; the page said:\n  ` +
                                                      tab.lines.slice(-15).join("\n  "))), seconds * 1000);
      tab.waiters.push({ test, resolve: (text) => { clearTimeout(timer); resolve(text); } });
    });
  };
  tab.states = () => tab.lines.filter((l) => l.startsWith("{")).map((l) => JSON.parse(l));
  tab.open = async (params) => {
    tab.lines.length = 0;
    const query = new URLSearchParams(params).toString();
    await tab.send("Page.navigate", { url: `${baseUrl}?${query}` });
  };
  return tab;
}

// ---------------------------------------------------------------- a PNG's pixels, for "not blank"
function pngPixels(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20), colourType = png[25];
  const channels = { 2: 3, 6: 4 }[colourType];
  if (png[24] !== 8 || !channels) throw new Error(`unexpected PNG form ${png[24]}/${colourType}`);
  const parts = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString("latin1", at + 4, at + 8);
    if (type === "IDAT") parts.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(parts));
  const stride = width * channels, out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0, b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      out[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  return { width, height, channels, data: out };
}

// Distinct colours (to 4 bits a channel) and the share of the most common one.
function pictureVariety(png) {
  const { width, height, channels, data } = pngPixels(png);
  const counts = new Map();
  for (let i = 0; i < width * height; i++) {
    const o = i * channels, key = (data[o] >> 4) << 8 | (data[o + 1] >> 4) << 4 | (data[o + 2] >> 4);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return { width, height, colours: counts.size, commonest: Math.max(...counts.values()) / (width * height) };
}

// ---------------------------------------------------------------- the checks
const failures = [];
function check(ok, what) {
  console.log(`  ${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

const script = (...lines) => lines.join("\n");
const upgrades = "Canvas/Windows/Upgrades/Panel";
const daily = "Canvas/Windows/DailyReward/Panel", claimed = "Canvas/Windows/DailyRewardClaimed/Panel";
const firstRow = (state) => state?.upgradeScreen?.[0]?.rows?.[0];
const leftAt = (state) => String(state?.prefs?.LastTimeOnline ?? "");
const level = (row) => (row ? parseInt(String(row.level).replace(/\D+/g, ""), 10) : NaN);

async function run() {
  const profile = mkdtempSync(join(tmpdir(), "spoolhaven-chromium-"));
  let browser = new Browser(profile);
  try {
    let tab = await openTab(browser);
    if (bench) return await benchmark(tab);
    if (shotOnly) return await phoneShot(tab);

    // 1. A first visit: the daily reward is claimed, money grows, an upgrade is bought, and a
    //    real Esc key press from the browser closes the upgrade window.
    await tab.open({
      seed: "7", now: "2026-03-02T10:00:00",
      script: script("wait 1", `tap ${daily}/Body/Tiles/Row0/Tile0`, "wait 0.5", `tap ${claimed}/Body/Ok`, "wait 1",
                     "state", "wait 30", "state", "tap Canvas/BottomBar/UpgradesButton", "wait 0.5",
                     `tap ${upgrades}/Tabs/Tab0`, `tap ${upgrades}/Content0/Rows/Row0/Buy`, "wait 0.5", "state",
                     "wait 6", "state"),
    });
    await tab.waitFor((l) => l.startsWith("page: first-frame-ms="), 60, "first frame");
    await tab.waitFor(() => tab.states().length >= 3, 120, "third state line");
    await tab.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
    await tab.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
    await tab.waitFor((l) => l.startsWith("page: script-done"), 60, "end of the script");
    const [early, later, bought, afterEsc] = tab.states();
    check(!later.log?.some((l) => /no sound/.test(l)), "the sound device opened in the page");
    check(later.money > early.money, `money grows while the printers work (${early.money} -> ${later.money})`);
    const before = firstRow(later), after = firstRow(bought);
    check(bought.windows?.shown === "Upgrades", "a tap opened the upgrade window");
    check(level(after) === level(before) + 1 && bought.money < later.money,
          `an upgrade is bought (${before?.name} ${before?.level} -> ${after?.level}, money ${later.money} -> ${bought.money})`);
    check(afterEsc.windows?.shown === null, "Esc closed the window");
    const asked = tab.lines.find((l) => l.startsWith("storage: asked to keep the saves"));
    check(asked && afterEsc.savedGames?.askedToKeep && afterEsc.savedGames?.keeping !== "unknown",
          `the page asked the browser to keep its saves once there was progress (${asked}; ${afterEsc.savedGames?.keeping})`);

    await tab.send("Emulation.setDeviceMetricsOverride", { ...phone, deviceScaleFactor: dense, mobile: true });
    await new Promise((resolve) => setTimeout(resolve, 4000));
    const shot = Buffer.from((await tab.send("Page.captureScreenshot", { format: "png" })).data, "base64");
    const canvas = (await tab.send("Runtime.evaluate", {
      expression: "[Module.canvas.width, Module.canvas.height].join('x')", returnByValue: true })).result.value;
    await tab.send("Emulation.setDeviceMetricsOverride", { ...phone, mobile: true });
    writeFileSync(join(outDir, "browser.png"), shot);
    const variety = pictureVariety(shot);
    // The Esc above was a real key press, which lets the page start its sound: the buffers
    // the game's mixer hands SDL's Web Audio output carry the music.
    const sound = (await tab.send("Runtime.evaluate", { awaitPromise: true, returnByValue: true, expression: `
      (async () => {
        const sdl = Module.SDL2;
        let peak = 0;
        for (let i = 0; i < 40; i++) {
          const buffer = sdl?.audio?.currentOutputBuffer;
          for (let c = 0; buffer && c < buffer.numberOfChannels; c++)
            for (const v of buffer.getChannelData(c)) peak = Math.max(peak, Math.abs(v));
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        return { state: sdl?.audioContext?.state, peak };
      })()` })).result.value;
    check(sound?.state === "running" && sound.peak > 0.001,
          `the page plays the game's sound (${sound?.state}, peak ${sound?.peak?.toFixed(3)} of the last buffers)`);
    check(canvas === `${phone.width * dense}x${phone.height * dense}`,
          `the canvas has as many pixels as the screen at density ${dense} (${canvas})`);
    check(variety.colours > 40 && variety.commonest < 0.9,
          `the screenshot is not blank (${variety.colours} colours, commonest ${(variety.commonest * 100).toFixed(0)}%)`);

    // 2. A reload finds the purchase. A real finger on the Upgrades button opens the window,
    //    the back gesture (a step back in the history) closes it, a mouse click opens it again.
    await tab.open({
      now: "2026-03-02T10:05:00",
      script: script("wait 0.5", "state", "wait 2", "state", "wait 3", "state", "wait 2", "state"),
    });
    const upgradesButton = { x: 45, y: 795 };  // in CSS pixels, on the bottom bar at this size
    await tab.waitFor(() => tab.states().length >= 1, 60, "state line before the touch");
    await tab.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [upgradesButton] });
    await tab.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await tab.waitFor(() => tab.states().length >= 2, 60, "state line before the back gesture");
    await tab.send("Runtime.evaluate", { expression: "history.back()" });
    await tab.waitFor(() => tab.states().length >= 3, 60, "state line before the click");
    for (const type of ["mousePressed", "mouseReleased"])
      await tab.send("Input.dispatchMouseEvent", { type, ...upgradesButton, button: "left", clickCount: 1 });
    await tab.waitFor((l) => l.startsWith("page: script-done"), 60, "end of the touch and back-gesture script");
    const [reloaded, touched, backed, clicked] = tab.states();
    check(level(firstRow(reloaded)) === level(after) && reloaded.money >= bought.money - 1e-6,
          `the save survives a reload (${firstRow(reloaded)?.level}, money ${reloaded.money})`);
    check(reloaded.windows?.shown === null && touched.windows?.shown === "Upgrades", "a finger opened the upgrade window");
    check(backed.windows?.shown === null, "the back gesture closed the window");
    check(clicked.windows?.shown === "Upgrades", "a mouse click opened it again");

    // 3. The tab goes to the background (another tab in front): the game pauses, and its pause
    //    hook stores the time of leaving (for offline earnings). The browser is then killed
    //    outright, so nothing after the hiding can have saved: the next visit finds that time.
    //    (Each visit's clock starts at its own `now`, so the stored minute tells the visits apart.)
    await tab.open({ now: "2026-03-02T10:10:00", script: script("wait 3", "state", "wait 60") });
    await tab.waitFor(() => tab.states().length >= 1, 60, "state line before hiding the tab");
    const hiddenAt = tab.states()[0];
    const front = await browser.send("Target.createTarget", { url: "about:blank", background: false });
    const visibility = (await tab.send("Runtime.evaluate", { expression: "document.visibilityState", returnByValue: true })).result.value;
    await new Promise((resolve) => setTimeout(resolve, 3000));
    browser.kill();
    await browser.exited;
    browser = new Browser(profile);
    tab = await openTab(browser);
    await tab.open({ now: "2026-03-02T10:15:00", script: script("wait 0.5", "state", "wait 3", "state", "wait 60") });
    await tab.waitFor(() => tab.states().length >= 2, 60, "the visit after the kill");
    const [afterKill, leaving] = tab.states();
    check(visibility === "hidden" && /(^|\D)10:10:\d\d/.test(leftAt(afterKill)),
          `hiding the tab paused the game and saved at once (${visibility}; time of leaving found after the ` +
          `kill: ${leftAt(afterKill)}, before hiding: ${leftAt(hiddenAt)})`);
    check(level(firstRow(afterKill)) === level(after), `the bought level survives the kill (${firstRow(afterKill)?.level})`);
    void front;

    // 4. Leaving the page (another address) quits the game, which saves at once: the next
    //    visit, after the browser is closed, finds the time of leaving of this visit.
    await tab.send("Page.navigate", { url: "about:blank" });
    await new Promise((resolve) => setTimeout(resolve, 1500));
    await browser.close();
    browser = new Browser(profile);
    tab = await openTab(browser);
    await tab.open({ now: "2026-03-02T10:20:00", script: script("wait 0.5", "state") });
    await tab.waitFor((l) => l.startsWith("page: script-done"), 60, "the visit after leaving");
    const [again] = tab.states();
    check(/(^|\D)10:15:\d\d/.test(leftAt(again)),
          `leaving the page saved the game (time of leaving found: ${leftAt(again)}, before: ${leftAt(leaving)})`);
    check(level(firstRow(again)) === level(after) && again.money >= bought.money - 1e-6,
          `the purchase and the money survive closing the browser (${firstRow(again)?.level}, money ${again.money})`);
    check(![afterKill, again].some((st) => st.log?.some((l) => /corrupt|kept aside|cannot be read/i.test(l))),
          "no damaged record was found");

    // 5. A damaged save in IndexedDB (its bytes cut short, put there from another page of the
    //    same site while the game is not running): the game starts and keeps a copy of the
    //    damaged file aside in its data folder.
    const damaged = await replaceSaveInIndexedDB(tab, "entry.contents.slice(0, Math.floor(entry.contents.length / 2))");
    check(!damaged.exceptionDetails, "the save file in IndexedDB was cut short");
    await tab.open({ now: "2026-03-02T10:25:00", script: script("wait 1", "state") });
    await tab.waitFor((l) => l.startsWith("page: script-done"), 60, "the visit with the damaged save");
    const [repaired] = tab.states();
    const asideLine = repaired.log?.find((l) => /could not be read.*kept a copy at/.test(l)) ?? "";
    check(asideLine.includes(".corrupt-"), `the damaged save was kept aside (${asideLine.slice(0, 140)})`);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const files = (await tab.send("Runtime.evaluate", { returnByValue: true,
      expression: "FS.readdir('/data/spoolhaven').filter((n) => n.includes('.corrupt-')).length" })).result.value;
    check(files >= 1, `the copy kept aside is in the page's data folder (${files})`);

    // 6. Without a network the page still opens and plays, from the service worker's copy.
    const worker = (await tab.send("Runtime.evaluate", { awaitPromise: true, returnByValue: true,
      expression: "navigator.serviceWorker.ready.then((r) => !!r.active)" })).result.value;
    await tab.send("Network.enable");
    await tab.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    await tab.open({ now: "2026-03-02T10:30:00", script: script("wait 1", "state") });
    const offline = await tab.waitFor((l) => l.startsWith("page: script-done") || l.startsWith("page exception"), 60,
                                      "the visit without a network").catch((e) => e.message);
    await tab.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    check(worker && String(offline).startsWith("page: script-done") && tab.states().length === 1,
          `the page plays without a network after a first visit (service worker ${worker ? "active" : "missing"})`);

    // 7. Saves between the desktop and the page.
    await savesAcrossDevices(browser, tab);

    // 8. Two tabs of the page on one IndexedDB: the second says the game is already open and
    //    waits; it starts once the first has left for another address (kept in the browser's
    //    back-forward cache or not, the first's quit gives the saved files up).
    await tab.open({ now: "2026-03-02T10:27:00", script: script("wait 1", "state", "wait 300") });
    await tab.waitFor(() => tab.states().length >= 1, 60, "the first tab playing");
    const secondUrl = `${baseUrl}?${new URLSearchParams({ now: "2026-03-02T10:28:00", script: script("wait 1", "state") })}`;
    const { targetId } = await browser.send("Target.createTarget", { url: "about:blank", background: false });
    const second = await openTab(browser, targetId);
    await second.send("Page.navigate", { url: secondUrl });
    await new Promise((resolve) => setTimeout(resolve, 4000));
    const waiting = (await second.send("Runtime.evaluate", { returnByValue: true,
      expression: "document.getElementById('status').textContent" })).result.value;
    check(/already open/.test(waiting) && !second.lines.some((l) => l.startsWith("page: first-frame")),
          `a second tab says the game is already open and does not start (${waiting})`);
    await tab.send("Page.navigate", { url: "about:blank" });
    const started = await second.waitFor((l) => l.startsWith("page: script-done"), 60, "the second tab's start")
      .catch((e) => e.message);
    check(String(started).startsWith("page: script-done") && second.states().length === 1,
          `it starts once the first tab is gone (${String(started).split("\n").slice(0, 12).join(" | ")})`);
    await browser.send("Target.closeTarget", { targetId });

    // 9. The long game: a rich first workshop (its record put into IndexedDB while the game is
    //    not running), closed through the window's two steps, opens the next one with its
    //    blueprints and its moment, and a reload finds it.
    await rebuildInThePage(tab);

    // 10. The battery saver in the page, in a fresh profile: switched on in the settings, the
    //    page draws at most 20 new frames a second once it has been left untouched for 10 s
    //    (the scripted taps are no touch of the player's); its game time still follows real time.
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
    browser = new Browser(profile);
    tab = await openTab(browser);
    await tab.open({
      seed: "7", now: "2026-03-02T10:00:00",
      script: script("wait 0.5", `tap ${daily}/Body/Tiles/Row0/Tile0`, "wait 0.5", `tap ${claimed}/Body/Ok`,
                     "tap Canvas/TopBar/SettingsButton", "tap Canvas/Windows/Settings/Panel/Body/Rows/BatterySaver/Toggle",
                     "tap Canvas/Windows/Settings/Panel/Close", "state", "wait 12", "state", "wait 6", "state"),
    });
    await tab.waitFor((l) => l.startsWith("page: script-done"), 120, "end of the battery saver's script");
    {
      const [, idleFrom, idleTo] = tab.states();
      const rate = (idleTo.framesShown - idleFrom.framesShown) / (idleTo.gameTime - idleFrom.gameTime);
      check(idleFrom.prefs?.SettingsBatterySaver === 1 && rate > 5 && rate <= 21.5,
            `the battery saver holds the idle page to 20 frames a second (${rate.toFixed(1)} shown a second)`);
    }
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
  if (failures.length) {
    console.log(`browser test: ${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log("browser test: all checks passed");
}

// Replaces the saved record in the page's IndexedDB while the game is not running (from another
// page of the same site) with what `contents` (a JavaScript expression of the stored `entry`)
// makes of it.
async function replaceSaveInIndexedDB(tab, contents) {
  await tab.send("Page.navigate", { url: new URL("manifest.webmanifest", baseUrl).href });
  await new Promise((resolve) => setTimeout(resolve, 500));
  return tab.send("Runtime.evaluate", { awaitPromise: true, returnByValue: true, expression: `
    new Promise((resolve, reject) => {
      const open = indexedDB.open("/data");
      open.onerror = () => reject(String(open.error));
      open.onsuccess = () => {
        const t = open.result.transaction(["FILE_DATA"], "readwrite");
        const store = t.objectStore("FILE_DATA"), key = "/data/spoolhaven/LocalFileName";
        const read = store.get(key);
        read.onsuccess = () => {
          const entry = read.result;
          if (!entry) return reject("no save file in IndexedDB");
          entry.contents = ${contents};
          entry.timestamp = new Date();
          store.put(entry, key);
        };
        t.oncomplete = () => resolve(true);
        t.onerror = () => reject(String(t.error));
      };
    })` });
}

async function rebuildInThePage(tab) {
  const record = JSON.stringify({ musicVolume: 1.0, vibration: true,
    upgradesLevels: ["Printing Speed:10", "Number Of Printers:8", "Profit:12"], currentLevel: 20,
    currentCoins: 1e8, currentGems: 40, currentMergeObjects: [2, 1], currentMergeLevel: 2 });
  const put = await replaceSaveInIndexedDB(tab, `new TextEncoder().encode(${JSON.stringify(record)})`);
  check(!put.exceptionDetails, "a rich first workshop was put into IndexedDB");
  // The windows a launch shows first (the day's reward, time away) are closed as a player would.
  // The first visit after two days may show time away, which a visit a minute later does not:
  // the windows to close are read off a visit a minute after the first, and closed in the next
  // one, a minute later again (a tap on a window that is not shown would hit what lies below).
  await tab.open({ now: "2026-03-04T10:00:00", script: script("wait 0.5", "state") });
  await tab.waitFor((l) => l.startsWith("page: script-done"), 60, "the rich workshop's first visit");
  await tab.open({ now: "2026-03-04T10:01:00", script: script("wait 0.5", "state") });
  await tab.waitFor((l) => l.startsWith("page: script-done"), 60, "the rich workshop's second visit");
  const [second] = tab.states();
  const closes = (second?.windows?.queue ?? []).map((name) => `tap Canvas/Windows/${name}/Panel/Close`);
  await tab.open({ now: "2026-03-04T10:02:00", script: script("wait 0.5", ...closes,
    "tap Canvas/BottomBar/WorkshopButton", "tap Canvas/Windows/Workshop/Panel/Body/Rebuild",
    "tap Canvas/Windows/CloseWorkshop/Panel/Body/Buttons/Confirm", "wait 1", "state", "wait 2") });
  await tab.waitFor((l) => l.startsWith("page: script-done"), 60, "the rebuild in the page");
  const [rebuilt] = tab.states();
  check(rebuilt?.workshop?.workshop === 2 && rebuilt.workshop.blueprints >= 3 && rebuilt.money < 1e6 &&
        rebuilt.gems === 40 && rebuilt.windows?.shown === "NewWorkshop",
        `the page closed the workshop for the next one (workshop ${rebuilt?.workshop?.workshop}, ` +
        `${rebuilt?.workshop?.blueprints} blueprints, money ${rebuilt?.money}, shown ${rebuilt?.windows?.shown})`);
  await tab.open({ now: "2026-03-04T10:06:00", script: script("wait 0.5", "state") });
  await tab.waitFor((l) => l.startsWith("page: script-done"), 60, "the visit after the rebuild");
  const [after] = tab.states();
  check(after?.workshop?.workshop === 2 && after.workshop.blueprints === rebuilt?.workshop?.blueprints &&
        after.workshop.incomeBonus > 1 && after.windows?.shown !== "NewWorkshop",
        `a reload finds the new workshop, without its moment again (workshop ${after?.workshop?.workshop})`);
}

// The desktop game on a data folder of its own: a script, and the state it ends with.
function desktop(dataDir, args) {
  const binary = process.env.SPOOLHAVEN_DESKTOP_BINARY;
  const run = spawnSync(binary, ["--data-dir", dataDir, ...args], { encoding: "utf8", timeout: 120000 });
  if (run.status !== 0) throw new Error(`${binary} ${args.join(" ")}: exit ${run.status}\n${run.stdout}${run.stderr}`);
  return run.stdout;
}

async function savesAcrossDevices(browser, tab) {
  if (!process.env.SPOOLHAVEN_DESKTOP_BINARY) {
    check(false, "a desktop game to trade saves with (SPOOLHAVEN_DESKTOP_BINARY)");
    return;
  }
  const work = mkdtempSync(join(tmpdir(), "spoolhaven-saves-"));
  try {
    // A workshop on the desktop with money to the cent, exported from its saves window.
    const home = join(work, "desktop");
    mkdirSync(home);
    writeFileSync(join(home, "LocalFileName"), JSON.stringify({
      musicVolume: 1, vibration: true, upgradesLevels: ["Printing Speed:7", "Filament Type:2", "Filament Length:4",
        "Profit:3", "Number Of Printers:2", "Speed Of Sale:1"], currentLevel: 4, currentCoins: 123456.78,
      currentGems: 9, currentMergeObjects: [1, 2], currentMergeLevel: 2 }));
    // Fifteen minutes played: the game that plays it keeps a rotating backup at once.
    writeFileSync(join(home, "statistics.json"), JSON.stringify({ secondsPlayed: 900, sales: 40 }));
    const saves = "Canvas/Windows/Saves/Panel/Body";
    writeFileSync(join(work, "export.txt"), script(`tap ${daily}/Body/Tiles/Row0/Tile0`, `tap ${claimed}/Body/Ok`,
      "tap Canvas/TopBar/SettingsButton", "tap Canvas/Windows/Settings/Panel/Body/SavesButton",
      `tap ${saves}/Export/File`, "state", "quit"));
    const out = desktop(home, ["--headless", "--now", "2026-03-02T10:34:00", "--script", join(work, "export.txt")]);
    const exported = JSON.parse(out.split("\n").find((l) => l.startsWith("{"))).savedGames.lastExport;
    const file = readdirSync(join(home, "exports"))[0];
    const code = readFileSync(join(home, "exports", file), "utf8").trim();
    check(exported && code === exported.code, `the desktop's saves window saved its code to exports/${file}`);

    // The page: a damaged copy is refused, the code imports after its preview, and the page keeps
    // the game it replaced.
    const box = "Canvas/Windows/ImportPreview/Panel/Body/Buttons";
    await tab.open({ now: "2026-03-02T10:35:00", script: script("wait 0.5", "tap Canvas/TopBar/SettingsButton",
      "tap Canvas/Windows/Settings/Panel/Body/SavesButton", `tap ${saves}/Import/Code`, "wait 3", "state",
      `tap ${saves}/Import/Code`, "wait 3", "state", `tap ${box}/Import`, "wait 0.2", "state",
      "tap Canvas/TopBar/SettingsButton", "tap Canvas/Windows/Settings/Panel/Body/SavesButton",
      `tap ${saves}/Export/File`, "state", "wait 2") });
    const handIn = async (text, states) => {
      await tab.waitFor(() => tab.states().length >= states, 60, `state line ${states}`).catch(() => {});
      for (let i = 0; i < 100; i++) {
        const shown = (await tab.send("Runtime.evaluate", { returnByValue: true,
          expression: "!!document.querySelector('#saves.shown')" })).result.value;
        if (shown) break;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      await tab.send("Runtime.evaluate", { expression: `(() => {
        document.querySelector("#saves textarea").value = ${JSON.stringify(text)};
        document.querySelector("#saves .go").click(); })()` });
    };
    const at = Math.floor(code.length / 2);
    await handIn(code.slice(0, at) + (code[at] === "Q" ? "R" : "Q") + code.slice(at + 1), 0);
    await handIn(code, 1);
    await tab.waitFor((l) => l.startsWith("page: script-done"), 90, "the end of the import in the page");
    const [refused, previewed, imported, reexported] = tab.states();
    check(refused?.savedGames?.preview === null && /damaged/.test(refused?.savedGames?.message ?? "") &&
          refused.money !== exported.money,
          `a code with one character changed is refused and nothing changes ("${refused?.savedGames?.message}")`);
    check(previewed?.savedGames?.preview?.money === exported.money && previewed.windows?.shown === "ImportPreview",
          `the page previews the pasted code (${previewed?.savedGames?.preview?.money} beside ${previewed?.savedGames?.preview?.nowMoney})`);
    check(imported?.money === exported.money && imported?.mergeObjects?.length === 2,
          `the desktop's workshop plays in the page, to the cent (${exported.money} -> ${imported?.money})`);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const backups = await tab.send("Runtime.evaluate", { awaitPromise: true, returnByValue: true, expression: `
      new Promise((resolve, reject) => {
        const open = indexedDB.open("/data");
        open.onerror = () => reject(String(open.error));
        open.onsuccess = () => {
          const files = open.result.transaction(["FILE_DATA"]).objectStore("FILE_DATA");
          const starts = {};
          let left = 2;
          for (const slot of ["before-import", "recent"]) {
            const read = files.get("/data/spoolhaven/backups/" + slot + ".txt");
            read.onsuccess = () => {
              starts[slot] = read.result ? new TextDecoder().decode(read.result.contents).slice(0, 18) : null;
              if (--left === 0) resolve(starts);
            };
            read.onerror = () => reject(String(read.error));
          }
        };
      })` });
    const kept = backups.result?.value ?? {};
    check(kept["before-import"] === "spoolhaven-save-1:" && imported?.savedGames?.canUndo,
          `the page keeps the game it replaced as a backup in IndexedDB (${kept["before-import"] ?? backups.exceptionDetails?.text})`);
    check(kept.recent === "spoolhaven-save-1:" &&
          imported?.savedGames?.backups?.some((b) => b.slot === "recent" && b.money === exported.money),
          `the page keeps a rotating backup of the imported game, fifteen minutes played, in IndexedDB (${kept.recent})`);

    // And back: the page's file imports on the desktop with the same money.
    const downloaded = reexported?.savedGames?.lastExport;
    const back = join(work, "back");
    mkdirSync(back);
    writeFileSync(join(back, "code.txt"), downloaded?.code ?? "");
    desktop(join(back, "data"), ["--import", join(back, "code.txt"), "--yes"]);
    desktop(join(back, "data"), ["--headless", "--seconds", "0", "--now", "2026-03-02T10:36:00",
                                 "--state-out", join(back, "state.json")]);
    const there = JSON.parse(readFileSync(join(back, "state.json"), "utf8"));
    check(downloaded?.money === exported.money && there.money === exported.money,
          `the page's export imports back on the desktop, to the cent (${downloaded?.money} -> ${there.money})`);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Load and frame figures: first frame after opening the page, then 20 s of play, at the phone's
// size at density 1 and at density 2 (the shown frames are those the page drew anew).
async function benchmark(tab) {
  for (const density of [1, dense]) {
    await tab.send("Emulation.setDeviceMetricsOverride", { ...phone, deviceScaleFactor: density, mobile: true });
    await tab.open({ seed: "1", stats: "1", offline: "0", script: script("wait 20") });
    const first = await tab.waitFor((l) => l.startsWith("page: first-frame-ms="), 60, "first frame");
    const stats = await tab.waitFor((l) => l.startsWith("web-frame-stats:"), 120, "frame figures");
    console.log(`density ${density}: ` + first.replace("page: ", "web-page: "));
    console.log(`density ${density}: ` + stats);
  }
}

// The workshop as a phone shows it: the page opened at density 2, the daily reward claimed.
// Then the settings for every player, each in its own picture: the settings window in the
// large text size, and the workshop with reduced motion, where a mark on the golden printer's
// button stands in for its pulse.
async function phoneShot(tab) {
  await tab.send("Emulation.setDeviceMetricsOverride", { ...phone, deviceScaleFactor: dense, mobile: true });
  const settings = "Canvas/Windows/Settings/Panel";
  const shots = [
    ["web-phone.png", script("wait 1", `tap ${daily}/Body/Tiles/Row0/Tile0`, "wait 0.5", `tap ${claimed}/Body/Ok`, "wait 8")],
    ["text-size-large.png", script("wait 1", "tap Canvas/TopBar/SettingsButton", `tap ${settings}/Body/Rows/TextSize/Up`,
                                   "wait 1")],
    ["reduced-motion.png", script("wait 1", "tap Canvas/TopBar/SettingsButton", `tap ${settings}/Body/Rows/TextSize/Down`,
                                  `tap ${settings}/Body/Rows/ReducedMotion/Toggle`, `tap ${settings}/Close`,
                                  "tap Canvas/BottomBar/GoldenPrinterButton", `tap Canvas/Windows/GoldenPrinter/Panel/Body/Claim`,
                                  "wait 0.5", "tap Canvas/Windows/GoldenPrinter/Panel/Close", "wait 2")],
    // The milestones after the first sales and the first prize, and the gem shop beside them.
    ["milestones-phone.png", script("wait 1", `tap ${daily}/Body/Tiles/Row0/Tile0`, "wait 0.5", `tap ${claimed}/Body/Ok`,
                                    "wait 4", "tap Canvas/BottomBar/GoldenPrinterButton", "wait 0.5",
                                    `tap Canvas/Windows/GoldenPrinter/Panel/Body/Claim`, "wait 0.5",
                                    "tap Canvas/Windows/GoldenPrinter/Panel/Close", "wait 40",
                                    "tap Canvas/SideBar/GoalsButton", "wait 3")],
    ["gem-shop-phone.png", script("wait 1", `tap ${daily}/Body/Tiles/Row0/Tile0`, "wait 0.5", `tap ${claimed}/Body/Ok`,
                                  "wait 0.5", "tap Canvas/SideBar/ShopButton", "wait 0.5",
                                  "tap Canvas/Windows/GemShop/Panel/Items/Item1/Buy", "wait 3")],
  ];
  for (const [name, commands] of shots) {
    await tab.open({ seed: "3", now: "2026-03-02T10:00:00", script: commands });
    await tab.waitFor((l) => l.startsWith("page: script-done"), 240, `end of the script for ${name}`);
    const shot = Buffer.from((await tab.send("Page.captureScreenshot", { format: "png" })).data, "base64");
    writeFileSync(join(outDir, name), shot);
    console.log(`wrote ${join(outDir, name)}`);
  }
}

const deadline = setTimeout(() => { console.error("browser test: no result within 5 minutes"); process.exit(1); }, 300000);
run().then(() => clearTimeout(deadline), (e) => { console.error("browser test: " + e.message); process.exit(1); });
