// The web slideshow: plays the pictures this page carries as the player plays
// a slideshow, with the engine's WebAssembly build drawing every frame of the
// transitions into a canvas at the screen's own pixels.
//
// The page holds a JSON element "lumiver-show" with the settings and the
// number of pictures and, for every picture item, an element
// "lumiver-picture-N" with its bytes in base64 and its type in data-type. A
// picture item with no bytes is one that the programs cannot decode: the
// show passes over it as the player does.
//
// A slideshow with a password carries in "lumiver-show" the player's
// password record ("pbkdf2-sha256$rounds$salt$hash") and its pictures sealed
// as the player's package seals them: "LMVE", version 1, the key's rounds
// (u32 LE) and salt (16 bytes), a nonce (12 bytes), the AES-256-GCM cipher
// text and tag; the associated data are those 37 header bytes and the
// item's position (u32 LE). The page asks for the password, checks it
// against the record and opens the pictures with WebCrypto.
//
// The state the page is in stands in the root element's data-state:
// The music, in the element "lumiver-music" (sealed as the pictures are, for
// the position after them), plays in a loop without a gap from the start of
// the show (Web Audio). Where the browser allows no sound before the user
// does something, a start screen asks for a click first.
//
// The state the page is in stands in the root element's data-state:
// "loading", "password" (asking for it), "no-webcrypto", "start" (the start
// screen), "playing", "still" (a single frame asked for with #frame=E,P),
// "ended", "failed" or "no-webassembly". data-shown lists the pictures shown
// and data-effects the effect drawn for each slide, in order; data-busy is
// "1" while a transition runs; data-handled counts the start, the clicks,
// keys and ticks handled; data-placed is where the frame stands on the
// canvas (left, top, width, height); data-music is "playing" once it plays.
'use strict';
(() => {
  const texts = {
    noWebAssembly:
      'Этот браузер не может показать слайдшоу: в нём нет WebAssembly. ' +
      'Откройте файл в новой версии Chrome, Firefox, Edge или Safari.',
    failed:
      'Слайдшоу не удалось запустить в этом браузере. ' +
      'Откройте файл в новой версии Chrome, Firefox, Edge или Safari.',
    damaged: 'Файл слайдшоу повреждён и не может быть показан. Попросите автора собрать слайдшоу заново.',
    ended: 'Слайдшоу закончилось. Чтобы посмотреть его ещё раз, обновите страницу.',
    noStill: 'Для кадра нужны две картинки, которые можно показать.',
    noWebCrypto:
      'Это слайдшоу защищено паролем, а этот браузер не может проверить пароль: ' +
      'ему недоступна встроенная криптография (WebCrypto). Откройте файл с диска ' +
      'или с адреса https:// в новой версии Chrome, Firefox, Edge или Safari.',
    passwordPrompt: 'Введите пароль!',
    passwordAccept: 'Принять',
    passwordWrong: 'Пароль введен неверно!',
    startWithSound: 'Нажмите, чтобы начать',
    enterFullScreen: 'Во весь экран (F11, двойной щелчок)',
    leaveFullScreen: 'Выйти из полноэкранного режима (Esc)',
  };
  // The transition driver's pause between two steps, in milliseconds.
  const stepDelay = 40;

  const root = document.documentElement;
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const fullScreenButton = document.getElementById('full-screen');

  function say(text, state) {
    message.textContent = text;
    message.hidden = false;
    root.dataset.state = state;
  }

  let show;
  try {
    show = JSON.parse(document.getElementById('lumiver-show').textContent);
    if (!Number.isInteger(show.pictures) || show.pictures < 1) throw new Error('no pictures');
  } catch (e) {
    say(texts.damaged, 'failed');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say(texts.noWebAssembly, 'no-webassembly');
    return;
  }
  // --- The password gate.
  const base64Bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  // The bytes the player's record and key hash: the UTF-8 of the password
  // with the Latin letters a to z as capitals, every other character as it is.
  const passwordBytes = (text) => new TextEncoder().encode(text.replace(/[a-z]/g, (c) => c.toUpperCase()));
  const maxRounds = 10000000;  // more is not a record of ours (as the player refuses)

  async function pbkdf2(password, salt, rounds) {
    const material = await crypto.subtle.importKey('raw', password, 'PBKDF2', false, ['deriveBits', 'deriveKey']);
    return new Uint8Array(await crypto.subtle.deriveBits(
      { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: rounds }, material, 256));
  }
  async function checkPassword(password) {
    const parts = String(show.password).split('$');
    const rounds = Number(parts[1]);
    if (parts.length !== 4 || parts[0] !== 'pbkdf2-sha256' || !Number.isInteger(rounds) || rounds < 1 ||
        rounds > maxRounds) return false;
    const hash = await pbkdf2(password, base64Bytes(parts[2]), rounds);
    const expected = base64Bytes(parts[3]);
    let difference = hash.length ^ expected.length;
    for (let i = 0; i < hash.length; ++i) difference |= hash[i] ^ expected[i];
    return difference === 0;
  }
  const headerSize = 37, tagSize = 16;
  const isSealed = (b) => b.length >= headerSize + tagSize && b[0] === 0x4c && b[1] === 0x4d && b[2] === 0x56 &&
                          b[3] === 0x45 && b[4] === 1;
  const roundsOf = (b) => (b[5] | (b[6] << 8) | (b[7] << 16) | (b[8] << 24)) >>> 0;
  // The opener of the sealed items: one key for the package, derived from
  // the salt and rounds its items carry (the first sealed one tells them).
  async function makeOpener(password) {
    let first = null;
    for (let i = 0; i < show.pictures && !first; ++i) {
      const element = document.getElementById('lumiver-picture-' + i);
      const text = element ? element.textContent.trim() : '';
      if (text) first = base64Bytes(text);
    }
    let key = null;
    if (first && isSealed(first) && roundsOf(first) >= 1 && roundsOf(first) <= maxRounds) {
      const material = await crypto.subtle.importKey('raw', password, 'PBKDF2', false, ['deriveKey']);
      key = await crypto.subtle.deriveKey(
        { name: 'PBKDF2', hash: 'SHA-256', salt: first.subarray(9, 25), iterations: roundsOf(first) },
        material, { name: 'AES-GCM', length: 256 }, false, ['decrypt']);
    }
    return async (bytes, position) => {
      if (!key || !isSealed(bytes)) throw new Error('an item that is not sealed');
      const additionalData = new Uint8Array(headerSize + 4);
      additionalData.set(bytes.subarray(0, headerSize));
      new DataView(additionalData.buffer).setUint32(headerSize, position, true);
      return new Uint8Array(await crypto.subtle.decrypt(
        { name: 'AES-GCM', iv: bytes.subarray(25, headerSize), additionalData, tagLength: 128 },
        key, bytes.subarray(headerSize)));
    };
  }
  // Asks for the password until the right one is given; resolves then, with
  // the opener of the pictures in place.
  function askPassword() {
    const form = document.getElementById('password');
    const entry = document.getElementById('password-entry');
    const accept = document.getElementById('password-accept');
    const wrong = document.getElementById('password-wrong');
    document.getElementById('password-prompt').textContent = texts.passwordPrompt;
    accept.textContent = texts.passwordAccept;
    root.dataset.state = 'password';
    form.hidden = false;
    entry.focus();
    return new Promise((resolve) => {
      form.addEventListener('submit', async (event) => {
        event.preventDefault();
        if (accept.disabled) return;
        accept.disabled = true;
        document.body.classList.add('checking');
        wrong.hidden = true;
        const password = passwordBytes(entry.value);
        entry.value = '';
        try {
          if (await checkPassword(password)) {
            openItem = await makeOpener(password);
            form.hidden = true;
            root.dataset.state = 'loading';
            resolve();
            return;
          }
        } catch (e) {
          // A record or a platform that fails refuses the entry, as the player's check does.
        } finally {
          password.fill(0);
          accept.disabled = false;
          document.body.classList.remove('checking');
        }
        wrong.textContent = texts.passwordWrong;
        wrong.hidden = false;
        root.dataset.wrongPasswords = String(Number(root.dataset.wrongPasswords || 0) + 1);
        entry.focus();
      });
    });
  }

  let openItem = null;  // (bytes, position) => the plain bytes, for a sealed show
  if (show.password && !(window.crypto && window.crypto.subtle)) {
    say(texts.noWebCrypto, 'no-webcrypto');
    return;
  }
  /* global LumiverEngine */
  Promise.all([LumiverEngine(), show.password ? askPassword() : null]).then(([engine]) => start(engine),
                                                                          () => say(texts.failed, 'failed'));

  function start(engine) {
    const context = canvas.getContext('2d', { alpha: false });
    let ended = false;

    // --- Jobs: clicks, keys, ticks and resizes are handled one at a time,
    // each to its end, as the player's window thread handles its messages.
    let queue = Promise.resolve();
    let handled = 0;
    function enqueue(job, counted = true) {
      queue = queue
        .then(() => (ended ? undefined : job()))
        .catch(() => {})
        .then(() => {
          if (counted) root.dataset.handled = String(++handled);
        });
      return queue;
    }

    // --- The canvas, at the screen's own pixels.
    let placed = null;  // where the last frame went: [left, top, width, height]
    function setCanvasSize(width, height) {
      width = Math.max(1, width);
      height = Math.max(1, height);
      if (width === canvas.width && height === canvas.height) return false;
      canvas.width = width;
      canvas.height = height;
      engine._lmv_set_client(width, height);
      placed = null;
      paint();
      return true;
    }
    function measureCanvas() {
      const box = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio || 1;
      return [Math.round(box.width * ratio), Math.round(box.height * ratio)];
    }

    // Draws the frame the slide view holds where it belongs; the rest of the
    // canvas is the control's black field.
    function paint() {
      if (ended) return;
      const place = [0, 1, 2, 3].map((i) => engine._lmv_display(i));
      if (!placed || place.some((v, i) => v !== placed[i])) {
        context.fillStyle = '#000';
        context.fillRect(0, 0, canvas.width, canvas.height);
        placed = place;
        root.dataset.placed = place.join(',');
      }
      const [left, top, width, height] = place;
      if (width <= 0 || height <= 0) return;
      const pointer = engine._lmv_frame();
      const pixels = new Uint8ClampedArray(engine.HEAPU8.buffer, pointer, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), left, top);
    }

    // --- Pictures: decoded by the browser, upright, at the size they are shown.
    const scratch = document.createElement('canvas');
    const scratchContext = scratch.getContext('2d', { willReadFrequently: true });

    // The bytes of an item the page carries, opened when sealed, as a blob.
    async function itemBlob(id, position) {
      const element = document.getElementById(id);
      const text = element ? element.textContent.trim() : '';
      if (!text) throw new Error('an item that cannot be used');
      const type = element.dataset.type || '';
      if (openItem) return new Blob([await openItem(base64Bytes(text), position)], { type });
      const response = await fetch('data:' + type + ';base64,' + text);
      return response.blob();
    }
    const pictureBlob = (index) => itemBlob('lumiver-picture-' + index, index);
    function naturalSize(blob) {
      // The image element reports the size with the photo's EXIF
      // orientation applied, without decoding the pixels yet.
      return new Promise((resolve, reject) => {
        const image = new Image();
        const url = URL.createObjectURL(blob);
        image.onload = () => {
          URL.revokeObjectURL(url);
          resolve([image.naturalWidth, image.naturalHeight]);
        };
        image.onerror = () => {
          URL.revokeObjectURL(url);
          reject(new Error('a picture that cannot be decoded'));
        };
        image.src = url;
      });
    }
    async function decodeBitmap(blob, options) {
      try {
        return await createImageBitmap(blob, { imageOrientation: 'from-image', ...options });
      } catch (e) {
        // Browsers from before the orientation option was named so apply it anyway.
        if (e instanceof TypeError) return createImageBitmap(blob, options);
        throw e;
      }
    }
    // The picture decoded for the canvas as it is now: its own size when it
    // fits, else reduced to fit by the browser's best filter.
    async function decode(index) {
      const blob = await pictureBlob(index);
      const [width, height] = await naturalSize(blob);
      const shown = engine._lmv_shown_size(width, height);
      const w = shown >>> 16, h = shown & 0xffff;
      const options = { premultiplyAlpha: 'none', colorSpaceConversion: 'none' };
      if (w !== width || h !== height) Object.assign(options, { resizeWidth: w, resizeHeight: h, resizeQuality: 'high' });
      const bitmap = await decodeBitmap(blob, options);
      try {
        if (bitmap.width !== w || bitmap.height !== h) throw new Error('the picture came out at another size');
        scratch.width = w;
        scratch.height = h;
        scratchContext.clearRect(0, 0, w, h);
        scratchContext.drawImage(bitmap, 0, 0);
        return { index, width: w, height: h, client: [canvas.width, canvas.height],
                 pixels: scratchContext.getImageData(0, 0, w, h).data };
      } finally {
        bitmap.close();
        scratch.width = scratch.height = 1;
      }
    }
    function giveToView(picture) {
      const pointer = engine._lmv_picture_input(picture.width, picture.height);
      if (!pointer) throw new Error('a picture too large to be shown');
      engine.HEAPU8.set(picture.pixels, pointer);
      engine._lmv_take_picture();
    }
    const sameClient = (picture) => picture.client[0] === canvas.width && picture.client[1] === canvas.height;

    // The next picture is decoded while the current one is on screen.
    let ahead = null;  // { index, client, promise }
    function decodeAheadAfter(index) {
      const next = index + 1;
      if (next >= show.pictures) return;
      if (ahead && ahead.index === next && ahead.client[0] === canvas.width && ahead.client[1] === canvas.height) return;
      const promise = decode(next);
      promise.catch(() => {});
      ahead = { index: next, client: [canvas.width, canvas.height], promise };
    }
    function take(index) {
      if (ahead && ahead.index === index && ahead.client[0] === canvas.width && ahead.client[1] === canvas.height) {
        const { promise } = ahead;
        ahead = null;
        return promise;
      }
      ahead = null;
      return decode(index);
    }

    // --- The slide view's transitions, a step every stepDelay milliseconds.
    let stepTimer = 0;
    function runTransition() {
      clearTimeout(stepTimer);
      root.dataset.busy = '1';
      const step = () => {
        stepTimer = 0;
        if (ended) return;
        const started = performance.now();
        const more = engine._lmv_step_progress();
        paint();
        if (more) {
          stepTimer = setTimeout(step, Math.max(0, stepDelay - (performance.now() - started)));
        } else {
          root.dataset.busy = '0';
          replaceAfterResize();
        }
      };
      step();
    }

    // --- Sequencing, as the player's: the pictures, then the music item if
    // there is one and the four settings entries, which show nothing; a few
    // steps after the end the show ends.
    const pictureCount = show.pictures;
    const itemCount = pictureCount + (show.music ? 1 : 0) + 4;
    const isPicture = (index) => index >= 0 && index < pictureCount;
    let clickMode = false;
    let clickIndex = 0;
    let slideIndex = 0;
    let taken = null;  // the picture the slide view holds
    let onScreen = -1;  // the picture of the last transition started
    const shownList = [];
    const effectList = [];

    // Shows item `index`: the picture decoded, an effect drawn, the
    // transition started (unless one is running). Throws when the picture
    // cannot be decoded.
    async function showSlide(index) {
      if (!(taken && taken.index === index && sameClient(taken))) {
        let picture;
        try {
          picture = await take(index);
        } finally {
          decodeAheadAfter(index);
        }
        if (ended) return;
        giveToView(picture);
        taken = picture;
        shownList.push(index);
        root.dataset.shown = shownList.join(',');
      }
      const effect = engine._lmv_random(172);
      engine._lmv_set_style(effect);
      effectList.push(effect);
      root.dataset.effects = effectList.join(',');
      if (engine._lmv_execute()) {
        onScreen = index;
        paint();
        runTransition();
      }
    }
    // Item `index` if it is a picture, or the first picture after it that can
    // be decoded; returns where the step ends.
    async function showFrom(index) {
      for (; index < itemCount && isPicture(index); ++index) {
        try {
          await showSlide(index);
          return index;
        } catch (e) {
          // Cannot be decoded: the step goes on to the next item.
        }
      }
      return index;
    }

    async function click() {
      if (!clickMode) return;
      if (clickIndex === itemCount) return end();
      ++clickIndex;
      if (clickIndex >= itemCount) return;
      clickIndex = await showFrom(clickIndex);
    }
    // Back to the picture before the one on the screen.
    async function back() {
      if (!clickMode) return;
      for (let index = onScreen - 1; index >= 0; --index) {
        try {
          await showSlide(index);
          clickIndex = index;
          return;
        } catch (e) {
          // Passed over going back as going forward.
        }
      }
    }

    let slideTimer = 0;
    let slideInterval = -1;
    let tickWaiting = false;
    function setSlideTimerInterval(ms) {
      if (ms === slideInterval) return;
      slideInterval = ms;
      clearInterval(slideTimer);
      slideTimer = 0;
      if (ms > 0) slideTimer = setInterval(onSlideTimer, ms);
    }
    function onSlideTimer() {
      // Like a window's timer message: one waits at most, however late.
      if (tickWaiting) return;
      tickWaiting = true;
      enqueue(() => {
        tickWaiting = false;
        return tick();
      });
    }
    async function tick() {
      if (slideIndex > itemCount) return end();
      ++slideIndex;
      setSlideTimerInterval(Math.max(0, Number(show.interval) || 0));
      if (slideIndex >= itemCount) return;
      if (isPicture(slideIndex)) slideIndex = await showFrom(slideIndex);
    }

    // --- The music: decoded whole and looped by Web Audio, which joins the
    // end to the start without the gap a media element leaves.
    let audio = null;
    let waitingToStart = false;
    async function startMusic() {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (!show.music || typeof AudioContextClass !== 'function') return;
      let buffer;
      try {
        audio = new AudioContextClass();
        const bytes = await (await itemBlob('lumiver-music', pictureCount)).arrayBuffer();
        buffer = await audio.decodeAudioData(bytes);
      } catch (e) {
        // Music the browser cannot play (WMA) or that does not open: the show goes on silent.
        if (audio) audio.close().catch(() => {});
        audio = null;
        return;
      }
      if (!(await audioRuns())) await startScreen();
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.loop = true;
      source.connect(audio.destination);
      source.start();
      root.dataset.music = 'playing';
    }
    // Whether the browser lets the music sound now; one that wants a
    // gesture first leaves the context suspended and its resume pending.
    async function audioRuns() {
      if (audio.state === 'running') return true;
      const resumed = audio.resume().then(() => true, () => false);
      const refused = new Promise((resolve) => setTimeout(() => resolve(false), 400));
      return (await Promise.race([resumed, refused])) && audio.state === 'running';
    }
    // "Click to start": the click or key that closes it lets the sound play.
    function startScreen() {
      const screen = document.getElementById('start');
      screen.textContent = texts.startWithSound;
      screen.hidden = false;
      waitingToStart = true;
      root.dataset.state = 'start';
      return new Promise((resolve) => {
        const go = (event) => {
          // The key that starts the show is not also a step of it.
          event.preventDefault();
          event.stopPropagation();
          screen.removeEventListener('click', go);
          document.removeEventListener('keydown', go, true);
          audio.resume().catch(() => {});
          screen.hidden = true;
          waitingToStart = false;
          resolve();
        };
        screen.addEventListener('click', go);
        document.addEventListener('keydown', go, true);
      });
    }

    async function startShow() {
      await startMusic();
      root.dataset.state = 'playing';
      if (show.mode === 'click') {
        clickMode = true;
        clickIndex = await showFrom(0);
      } else {
        const first = await showFrom(0);
        // The first tick, a millisecond from now, shows the first slide
        // again and sets the real interval.
        slideIndex = first - 1;
        setSlideTimerInterval(1);
      }
    }

    function end() {
      ended = true;
      if (audio) audio.close().catch(() => {});
      clearInterval(slideTimer);
      clearTimeout(stepTimer);
      engine._lmv_stop();
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      fullScreenButton.hidden = true;
      document.body.classList.remove('idle');
      say(texts.ended, 'ended');
    }

    // --- A single frame: #frame=E,P or #frame=E,P&seed=S.
    function stillRequest() {
      const m = /^#frame=(\d+),(\d+)(?:&seed=(0x[0-9a-f]+|\d+))?$/i.exec(location.hash);
      if (!m) return null;
      return { effect: Math.min(172, Number(m[1])), progress: Math.min(100, Number(m[2])),
               seed: m[3] ? Number(m[3]) >>> 0 : 0 };
    }
    const still = stillRequest();
    async function showStill() {
      const pictures = [];
      for (let index = 0; index < pictureCount && pictures.length < 2; ++index) {
        try {
          pictures.push(await decode(index));
        } catch (e) {
          // The frame goes between the first two pictures that can be shown.
        }
      }
      if (pictures.length < 2) {
        say(texts.noStill, 'failed');
        return;
      }
      giveToView(pictures[0]);
      engine._lmv_show_picture();
      giveToView(pictures[1]);
      engine._lmv_show_still(still.effect, still.progress, still.seed);
      paint();
      root.dataset.state = 'still';
    }

    // --- Resizes and rotation: the frame is placed again at once; once no
    // transition runs, the picture is decoded again for the new size.
    let replaceTimer = 0;
    function replaceAfterResize() {
      clearTimeout(replaceTimer);
      replaceTimer = setTimeout(() => enqueue(async () => {
        if (still) return showStill();
        if (onScreen < 0 || (taken && taken.index === onScreen && sameClient(taken)) || engine._lmv_busy()) return;
        const picture = await decode(onScreen);
        if (ended || engine._lmv_busy()) return;
        giveToView(picture);
        taken = picture;
        engine._lmv_show_picture();
        paint();
      }, false), 150);
    }
    function resized(width, height) {
      if (setCanvasSize(width, height)) replaceAfterResize();
    }
    if (typeof ResizeObserver === 'function') {
      new ResizeObserver((entries) => {
        const entry = entries[entries.length - 1];
        const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        if (box) resized(Math.round(box.inlineSize), Math.round(box.blockSize));
        else resized(...measureCanvas());
      }).observe(canvas);
    }
    window.addEventListener('resize', () => resized(...measureCanvas()));

    // --- Full screen.
    function toggleFullScreen() {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      else if (root.requestFullscreen) root.requestFullscreen().catch(() => {});
    }
    function labelFullScreenButton() {
      const text = document.fullscreenElement ? texts.leaveFullScreen : texts.enterFullScreen;
      fullScreenButton.title = text;
      fullScreenButton.setAttribute('aria-label', text);
      fullScreenButton.classList.toggle('leave', Boolean(document.fullscreenElement));
    }
    document.addEventListener('fullscreenchange', labelFullScreenButton);
    labelFullScreenButton();
    fullScreenButton.hidden = !(root.requestFullscreen && document.fullscreenEnabled);
    fullScreenButton.addEventListener('click', (e) => {
      e.stopPropagation();
      toggleFullScreen();
    });

    // The pointer and the button go out of sight while the mouse rests.
    let idleTimer = 0;
    function wake() {
      document.body.classList.remove('idle');
      clearTimeout(idleTimer);
      idleTimer = setTimeout(() => document.body.classList.add('idle'), 2500);
    }
    document.addEventListener('mousemove', wake);
    wake();

    // --- Clicks, taps, keys and swipes.
    canvas.addEventListener('click', (e) => {
      // The second click of a double click is the double click's.
      if (e.detail > 1) return;
      enqueue(click);
    });
    canvas.addEventListener('dblclick', toggleFullScreen);
    document.addEventListener('keydown', (e) => {
      if (e.altKey || e.ctrlKey || e.metaKey || waitingToStart) return;
      switch (e.key) {
        case ' ':
        case 'Enter':
        case 'ArrowRight':
        case 'ArrowDown':
        case 'PageDown':
          if (clickMode) enqueue(click);
          break;
        case 'ArrowLeft':
        case 'PageUp':
          if (clickMode) enqueue(back);
          break;
        case 'F11':
          toggleFullScreen();
          break;
        case 'Escape':
          if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
          return;
        default:
          return;
      }
      e.preventDefault();
    });
    let touchStart = null;
    canvas.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'touch') touchStart = [e.clientX, e.clientY];
    });
    canvas.addEventListener('pointerup', (e) => {
      if (e.pointerType !== 'touch' || !touchStart) return;
      const dx = e.clientX - touchStart[0], dy = e.clientY - touchStart[1];
      touchStart = null;
      // A swipe to the left moves on, to the right goes back.
      if (Math.abs(dx) < 50 || Math.abs(dx) < 2 * Math.abs(dy)) return;
      enqueue(dx < 0 ? click : back);
    });

    engine._lmv_set_step(Number(show.step) || 1);
    setCanvasSize(...measureCanvas());
    enqueue(still ? showStill : startShow);
  }
})();
