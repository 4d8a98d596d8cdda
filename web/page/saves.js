// The page's side of the game's saves window: the clipboard, a download of the save file, and a
// box over the game to paste a code into or open a file from (a phone's browser gives a canvas
// neither). Whatever the player hands in goes to the game, which checks it and shows its preview.
"use strict";
(function () {
  const game = window.Module;
  const largest = 12 * 1024 * 1024;  // as the game's own limit on a pasted code
  let box = null;

  const build = () => {
    const style = document.createElement("style");
    style.textContent = `
      #saves { position: fixed; inset: 0; display: none; align-items: center; justify-content: center;
               background: rgba(6, 10, 18, 0.72); z-index: 10; font: 17px sans-serif; color: #fbf1dc; }
      #saves.shown { display: flex; }
      #saves .card { width: min(92vw, 30em); background: #1b2a41; border-radius: 18px; padding: 18px;
                     box-sizing: border-box; }
      #saves p { margin: 0 0 12px; }
      #saves textarea { width: 100%; height: 9em; box-sizing: border-box; border-radius: 10px; border: 0;
                        padding: 10px; font: 14px monospace; background: #11192b; color: #fbf1dc; }
      #saves .row { display: flex; gap: 12px; margin-top: 14px; }
      #saves button, #saves label { flex: 1; min-height: 48px; border: 0; border-radius: 24px; font: bold 17px sans-serif;
                     display: flex; align-items: center; justify-content: center; cursor: pointer; }
      #saves .go { background: #4caf6a; color: #211a12; }
      #saves .file { background: #f4a62a; color: #211a12; }
      #saves .cancel { background: #1a424a; color: #fbf1dc; }
      #saves input[type=file] { display: none; }`;
    document.head.appendChild(style);
    box = document.createElement("div");
    box.id = "saves";
    box.innerHTML = `<div class="card" role="dialog" aria-modal="true">
        <p class="say"></p>
        <textarea spellcheck="false" autocomplete="off" aria-label="Save code"></textarea>
        <div class="row"><label class="file">Open file<input type="file" accept=".txt,text/plain"></label>
          <button class="go">Import</button></div>
        <div class="row"><button class="cancel">Cancel</button></div></div>`;
    document.body.appendChild(box);
    // The game listens for keys on the whole window; typing here is not for it.
    for (const type of ["keydown", "keyup", "keypress"])
      box.addEventListener(type, (e) => {
        if (e.key === "Escape") hide();
        e.stopPropagation();
      });
    box.querySelector(".cancel").addEventListener("click", hide);
    box.querySelector(".go").addEventListener("click", () => handIn(box.querySelector("textarea").value));
    box.querySelector("input").addEventListener("change", (e) => {
      const file = e.target.files && e.target.files[0];
      e.target.value = "";
      if (!file) return;
      // A larger file is not read: a text one byte past the limit has the game say it is too large.
      if (file.size > largest) return handIn(" ".repeat(largest + 1));
      file.text().then(handIn, (err) => console.warn("saves: cannot read " + file.name + ": " + err));
    });
  };

  const show = (mode, text) => {
    if (!box) build();
    const copying = mode === "copy";
    box.querySelector(".say").textContent = copying
      ? "Copy this code and keep it somewhere safe."
      : "Paste a save code here, or open a save file.";
    const area = box.querySelector("textarea");
    area.value = copying ? text : "";
    area.readOnly = copying;
    box.querySelector(".go").style.display = copying ? "none" : "";
    box.querySelector(".file").style.display = copying ? "none" : "";
    box.querySelector(".cancel").textContent = copying ? "Done" : "Cancel";
    box.classList.add("shown");
    area.focus();
    if (copying) area.select();
  };
  const hide = () => box && box.classList.remove("shown");
  const handIn = (text) => {
    hide();
    if (!game.spoolhavenHandIn || !game.spoolhavenHandIn(text)) console.warn("saves: the game took no code");
  };

  game.spoolhavenCopy = (text) => {
    const byHand = () => show("copy", text);
    if (!navigator.clipboard || !navigator.clipboard.writeText) return byHand();
    navigator.clipboard.writeText(text).then(() => console.log("saves: code copied"), byHand);
  };
  game.spoolhavenDownload = (name, text) => {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    setTimeout(() => { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
    console.log("saves: offered " + name);
  };
  game.spoolhavenAskForCode = (what) => {
    show("paste");
    if (what === "file") box.querySelector("input").click();
  };
})();
