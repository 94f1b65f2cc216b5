/* The library's web platform: a system driver, a graphics driver whose screen is a 32-bit memory
 * bitmap shown in <canvas id="canvas">, keyboard and mouse drivers fed from DOM events, a timer
 * driver on the browser's clock, a sound driver feeding the mixer into Web Audio and a joystick
 * driver reading the Gamepad API. There are no
 * threads: the page's own interval (and every wait of the program: rest, vsync, the polls) calls
 * web_pump_from(), which applies queued input, ticks the timers, feeds the mixer and shows the screen,
 * as the desktop ports' background threads do. Waits hand the browser control with
 * emscripten_sleep, so programs are linked with -sASYNCIFY. */
#include <string.h>
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include <emscripten.h>

#define SYSTEM_WEB   AL_ID('W','E','B','S')
#define GFX_WEB      AL_ID('W','E','B','G')
#define GFX_WEB_FULL AL_ID('W','E','B','F')
#define KEYBOARD_WEB AL_ID('W','E','B','K')
#define TIMER_WEB    AL_ID('W','E','B','T')
#define MOUSE_WEB    AL_ID('W','E','B','M')
#define DIGI_WEB     AL_ID('W','E','B','A')
#define JOY_TYPE_WEB AL_ID('W','E','B','J')

static BITMAP *web_screen;
static unsigned char *web_rgba;
static double last_tick_ms, last_yield_ms, last_present_ms;
static void (*web_close_callback)(void);
static void web_audio_pump(void);

/* ---- showing the screen ---- */
static void web_present(void)
{
   int x, y, w, h;
   uint32_t *out;
   if (!web_screen || !web_rgba) return;
   w = web_screen->w; h = web_screen->h;
   out = (uint32_t *)web_rgba;
   /* The screen has the desktop drivers' 32-bit layout (blue in the low byte, red at 16): the
    * library's translucent blenders round the low and the high channel differently, so only that
    * layout blends to the desktop's pixels. ImageData wants R, G, B, A in memory: red and blue
    * change places here, and alpha is made opaque. */
   for (y = 0; y < h; y++) {
      const uint32_t *row = (const uint32_t *)web_screen->line[y];
      for (x = 0; x < w; x++) {
         uint32_t p = row[x];
         out[x] = 0xFF000000u | ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
      }
      out += w;
   }
   EM_ASM({
      var c = Module.canvas;
      c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, $0, $1 * $2 * 4), $1, $2), 0, 0);
      if (!Module.webFirstFrame) { Module.webFirstFrame = performance.now(); console.log('first frame ' + Math.round(Module.webFirstFrame) + ' ms'); }
   }, web_rgba, w, h);
   last_present_ms = emscripten_get_now();
}

/* ---- input and time ---- */
static void web_timer_poll(void)
{
   double now = emscripten_get_now();
   long t = (long)((now - last_tick_ms) * TIMERS_PER_SECOND / 1000.0);
   if (timer_driver && t > 0) {
      last_tick_ms += t * 1000.0 / TIMERS_PER_SECOND;
      _handle_timer_tick(t);
   }
}

/* Input arrives in batches while the program waits, so a press and its release would set and
 * clear key[] before the program looks: a release is applied only once the program has run since
 * the press was applied, and a press after a release waits the same way. Module.webRuns counts the program's wake-ups: the library's waits here,
 * and the engine's frame loop, which waits for its ticks itself. */
static int key_down_run[KEY_MAX], key_up_run[KEY_MAX];

static int web_runs(void)
{
   return EM_ASM_INT({ return Module.webRuns || 0; });
}

static void web_keys_drain(void)
{
   int down;
   if (!keyboard_driver) return;
   while ((down = EM_ASM_INT({ return Module.webKeys.length ? Module.webKeys[0] : -1; })) >= 0) {
      int sc = EM_ASM_INT({ return Module.webKeys[1]; });
      int ch = EM_ASM_INT({ return Module.webKeys[2]; });
      int runs = web_runs();
      if (sc > 0 && sc < KEY_MAX) {
         if (!down && key[sc] && runs == key_down_run[sc]) break;
         if (down && !key[sc] && runs == key_up_run[sc]) break;
      }
      EM_ASM({ Module.webKeys.splice(0, 3); });
      if (down) {
         if (sc > 0 && sc < KEY_MAX) key_down_run[sc] = runs;
         _handle_key_press(ch, sc);
      }
      else if (sc > 0 && sc < KEY_MAX) {
         key_up_run[sc] = runs;
         _handle_key_release(sc);
      }
   }
}

/* Mouse events are queued as snapshots (x, y, buttons, wheel); like keys, a snapshot that
 * releases a button waits until the program has run since the press, and one that presses it
 * again until the program has run since the release. Buttons: 1 left, 2 right,
 * 4 middle. */
static int button_down_run[3], button_up_run[3];

static void web_mouse_drain(void)
{
   if (!mouse_driver) return;
   while (EM_ASM_INT({ return Module.webMouse.length; }) > 0) {
      int x = EM_ASM_INT({ return Module.webMouse[0][0]; });
      int y = EM_ASM_INT({ return Module.webMouse[0][1]; });
      int b = EM_ASM_INT({ return Module.webMouse[0][2]; });
      int z = EM_ASM_INT({ return Module.webMouse[0][3]; });
      int runs = web_runs();
      int i, wait = 0;
      for (i = 0; i < 3; i++)
         if (((_mouse_b & (1 << i)) && !(b & (1 << i)) && runs == button_down_run[i]) ||
             (!(_mouse_b & (1 << i)) && (b & (1 << i)) && runs == button_up_run[i]))
            wait = 1;
      if (wait) break;
      EM_ASM({ Module.webMouse.shift(); });
      for (i = 0; i < 3; i++) {
         if (!(_mouse_b & (1 << i)) && (b & (1 << i))) button_down_run[i] = runs;
         if ((_mouse_b & (1 << i)) && !(b & (1 << i))) button_up_run[i] = runs;
      }
      if (web_screen) {
         x = MID(0, x, web_screen->w - 1);
         y = MID(0, y, web_screen->h - 1);
      }
      _mouse_x = x; _mouse_y = y; _mouse_b = b; _mouse_z += z;
      _handle_mouse_input();
   }
}

static int in_pump;

/* Called by the program's own waits (from_program) and by the page's interval while the program
 * waits. It never waits itself, but a timer callback may: a dialog's double-click check reads the
 * dialog's mouse buttons, which a recorded or replayed dialog steps with a wait for the next tick.
 * A wait started while the program is already waiting would break the one that is suspended, so
 * while a dialog runs the timers tick only at the program's own waits (none is lost: the ticks
 * are counted from the clock). */
static void web_pump_from(int from_program)
{
   if (in_pump) return;
   in_pump = 1;
   web_keys_drain();
   web_mouse_drain();
   /* Polled once, the library's dialogs poll the mouse in their loops (a button held is tracked in
    * a loop of its own), and so hand the browser control through web_poll. */
   if (mouse_driver) poll_mouse();
   if (from_program || !active_dialog) web_timer_poll();
   web_audio_pump();
   if (emscripten_get_now() - last_present_ms >= 10) web_present();
   if (web_close_callback && EM_ASM_INT({ return Module.webClosing ? 1 : 0; })) {
      void (*callback)(void) = web_close_callback;
      web_close_callback = NULL;
      callback();
   }
   in_pump = 0;
}

static void web_pump(void) { web_pump_from(1); }

/* The page's interval. */
EMSCRIPTEN_KEEPALIVE void web_page_pump(void) { web_pump_from(0); }

/* Gives the browser control for `ms` milliseconds. */
static void web_yield(unsigned int ms)
{
   if (in_pump) return;
   web_present();
   emscripten_sleep(ms);
   EM_ASM({ Module.webRuns = (Module.webRuns || 0) + 1; });
   last_yield_ms = emscripten_get_now();
   web_pump();
}

/* A loop that polls and never waits would freeze the page (the dialogs' button tracking while a
 * button is held): a poll gives the browser control every 15 ms. */
static void web_poll(void)
{
   if (in_pump) return;
   web_pump();
   if (emscripten_get_now() - last_yield_ms > 15) web_yield(0);
}

/* ---- the page ---- */
EM_JS(void, web_page_setup, (void), {
   Module.webKeys = [];
   Module.webMouse = [];
   Module.webClosing = false;
   var c = Module.canvas;
   // The picture at the largest whole-number scale that fits the page, pixels kept sharp.
   Module.webFit = function () {
      if (!c.width || !c.height) return;
      var s = Math.max(1, Math.floor(Math.min(window.innerWidth / c.width, window.innerHeight / c.height)));
      c.style.width = (c.width * s) + 'px';
      c.style.height = (c.height * s) + 'px';
      c.style.imageRendering = 'pixelated';
   };
   window.addEventListener('resize', Module.webFit);
   // A closed page is a quit (the close button's callback).
   window.addEventListener('pagehide', function () { Module.webClosing = true; Module._web_page_pump(); });
   // The pump while the program waits, as a desktop port's background thread.
   setInterval(function () { if (!ABORT) Module._web_page_pump(); }, 4);
});

/* ---- system driver ---- */
static GFX_DRIVER gfx_web, gfx_web_full;
static KEYBOARD_DRIVER keybd_web;
static TIMER_DRIVER timer_web;
static MOUSE_DRIVER mouse_web;
static DIGI_DRIVER digi_web;

static int web_sys_init(void)
{
   web_page_setup();
   os_type = OSTYPE_UNIX;
   return 0;
}
static void web_sys_exit(void) { }
static void web_get_executable_name(char *output, int size)
{
   /* The page's game folder is the executable's folder, as on the desktop. */
   ustrzcpy(output, size, "/game/tovik");
}
static void web_set_window_title(AL_CONST char *name)
{
   EM_ASM({ document.title = UTF8ToString($0); }, name);
}
static int web_set_close_button_callback(void (*proc)(void))
{
   web_close_callback = proc;
   return 0;
}
static void web_message(AL_CONST char *msg)
{
   EM_ASM({ console.log(UTF8ToString($0)); }, msg);
}
static void web_yield_timeslice(void) { web_yield(0); }
static int dummy_mutex;
static void *web_create_mutex(void) { return &dummy_mutex; }
static void web_mutex_nop(void *m) { (void)m; }
static int web_desktop_depth(void) { return 32; }
/* The page scales the picture itself: a mode of the picture's size is all it needs. */
static int web_desktop_resolution(int *width, int *height)
{
   *width = 640;
   *height = 480;
   return 0;
}

static _DRIVER_INFO web_gfx_list[] = { { GFX_WEB, &gfx_web, TRUE }, { GFX_WEB_FULL, &gfx_web_full, TRUE }, { 0, NULL, 0 } };
static _DRIVER_INFO web_key_list[] = { { KEYBOARD_WEB, &keybd_web, TRUE }, { 0, NULL, 0 } };
static _DRIVER_INFO web_timer_list[] = { { TIMER_WEB, &timer_web, TRUE }, { 0, NULL, 0 } };
static _DRIVER_INFO web_mouse_list[] = { { MOUSE_WEB, &mouse_web, TRUE }, { 0, NULL, 0 } };
static _DRIVER_INFO web_digi_list[] = { { DIGI_WEB, &digi_web, TRUE }, { 0, NULL, 0 } };
static JOYSTICK_DRIVER joystick_web;
static _DRIVER_INFO web_joy_list[] = { { JOY_TYPE_WEB, &joystick_web, TRUE }, { JOY_TYPE_NONE, &joystick_none, TRUE }, { 0, NULL, 0 } };
static _DRIVER_INFO web_none_list[] = { { 0, NULL, 0 } };
static _DRIVER_INFO *web_gfx_drivers(void) { return web_gfx_list; }
static _DRIVER_INFO *web_key_drivers(void) { return web_key_list; }
static _DRIVER_INFO *web_timer_drivers(void) { return web_timer_list; }
static _DRIVER_INFO *web_mouse_drivers(void) { return web_mouse_list; }
static _DRIVER_INFO *web_digi_drivers(void) { return web_digi_list; }
static _DRIVER_INFO *web_joy_drivers(void) { return web_joy_list; }
static _DRIVER_INFO *web_no_drivers(void) { return web_none_list; }

SYSTEM_DRIVER system_web = {
   SYSTEM_WEB, EMPTY_STRING, EMPTY_STRING, "Web",
   web_sys_init, web_sys_exit,
   web_get_executable_name, NULL, web_set_window_title, web_set_close_button_callback,
   web_message, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL,                     /* bitmaps: the memory defaults */
   NULL, NULL, NULL,                                 /* palette, vtable */
   NULL, NULL, web_desktop_depth, web_desktop_resolution, NULL,
   web_yield_timeslice,
   web_create_mutex, web_mutex_nop, web_mutex_nop, web_mutex_nop,
   web_gfx_drivers, web_digi_drivers, web_no_drivers, web_key_drivers,
   web_mouse_drivers, web_joy_drivers, web_timer_drivers
};

/* ---- graphics: a 32-bit screen in memory ---- */
static BITMAP *web_gfx_open(GFX_DRIVER *driver, int w, int h, int vw, int vh, int depth, int full)
{
   void *mem;
   if (depth != 32) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported color depth"));
      return NULL;
   }
   if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Unsupported screen size"));
      return NULL;
   }
   if (vw < w) vw = w;
   if (vh < h) vh = h;
   mem = _AL_MALLOC(vw * vh * 4);
   web_rgba = _AL_MALLOC(w * h * 4);
   if (!mem || !web_rgba) {
      _AL_FREE(mem);
      _AL_FREE(web_rgba);
      web_rgba = NULL;
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Not enough memory"));
      return NULL;
   }
   memset(mem, 0, vw * vh * 4);
   web_screen = _make_bitmap(vw, vh, (uintptr_t)mem, driver, 32, vw * 4);
   driver->w = w; driver->h = h;
   driver->vid_mem = vw * vh * 4;
   _rgb_r_shift_32 = 16; _rgb_g_shift_32 = 8; _rgb_b_shift_32 = 0; _rgb_a_shift_32 = 24;
   EM_ASM({
      var c = Module.canvas;
      c.width = $0; c.height = $1;
      Module.webFit();
      var full = document.fullscreenElement != null;
      if ($2 && !full && c.requestFullscreen) c.requestFullscreen().catch(function () {});
      if (!$2 && full && document.exitFullscreen) document.exitFullscreen().catch(function () {});
   }, w, h, full);
   return web_screen;
}
static BITMAP *web_gfx_init(int w, int h, int vw, int vh, int depth)
{
   return web_gfx_open(&gfx_web, w, h, vw, vh, depth, 0);
}
static BITMAP *web_gfx_full_init(int w, int h, int vw, int vh, int depth)
{
   return web_gfx_open(&gfx_web_full, w, h, vw, vh, depth, 1);
}
static void web_gfx_exit(BITMAP *b)
{
   if (b && b == web_screen) {
      _AL_FREE(b->dat);
      b->dat = NULL;
   }
   _AL_FREE(web_rgba);
   web_rgba = NULL;
   web_screen = NULL;
}
static void web_vsync(void) { web_yield(0); }

static GFX_DRIVER gfx_web = {
   GFX_WEB, EMPTY_STRING, EMPTY_STRING, "Web canvas",
   web_gfx_init, web_gfx_exit, NULL, web_vsync, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   640, 480, TRUE, 0, 0, 0, 0, TRUE
};
/* Full screen: the same canvas, with the browser's full-screen view asked for. */
static GFX_DRIVER gfx_web_full = {
   GFX_WEB_FULL, EMPTY_STRING, EMPTY_STRING, "Web canvas, full screen",
   web_gfx_full_init, web_gfx_exit, NULL, web_vsync, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   640, 480, TRUE, 0, 0, 0, 0, FALSE
};

/* ---- keyboard: KeyboardEvent.code (the key's position) onto the library's scancodes ---- */
static const struct { const char *code; int scancode; } web_key_codes[] = {
   { "KeyA", KEY_A }, { "KeyB", KEY_B }, { "KeyC", KEY_C }, { "KeyD", KEY_D }, { "KeyE", KEY_E },
   { "KeyF", KEY_F }, { "KeyG", KEY_G }, { "KeyH", KEY_H }, { "KeyI", KEY_I }, { "KeyJ", KEY_J },
   { "KeyK", KEY_K }, { "KeyL", KEY_L }, { "KeyM", KEY_M }, { "KeyN", KEY_N }, { "KeyO", KEY_O },
   { "KeyP", KEY_P }, { "KeyQ", KEY_Q }, { "KeyR", KEY_R }, { "KeyS", KEY_S }, { "KeyT", KEY_T },
   { "KeyU", KEY_U }, { "KeyV", KEY_V }, { "KeyW", KEY_W }, { "KeyX", KEY_X }, { "KeyY", KEY_Y },
   { "KeyZ", KEY_Z },
   { "Digit0", KEY_0 }, { "Digit1", KEY_1 }, { "Digit2", KEY_2 }, { "Digit3", KEY_3 }, { "Digit4", KEY_4 },
   { "Digit5", KEY_5 }, { "Digit6", KEY_6 }, { "Digit7", KEY_7 }, { "Digit8", KEY_8 }, { "Digit9", KEY_9 },
   { "Numpad0", KEY_0_PAD }, { "Numpad1", KEY_1_PAD }, { "Numpad2", KEY_2_PAD }, { "Numpad3", KEY_3_PAD },
   { "Numpad4", KEY_4_PAD }, { "Numpad5", KEY_5_PAD }, { "Numpad6", KEY_6_PAD }, { "Numpad7", KEY_7_PAD },
   { "Numpad8", KEY_8_PAD }, { "Numpad9", KEY_9_PAD },
   { "F1", KEY_F1 }, { "F2", KEY_F2 }, { "F3", KEY_F3 }, { "F4", KEY_F4 }, { "F5", KEY_F5 }, { "F6", KEY_F6 },
   { "F7", KEY_F7 }, { "F8", KEY_F8 }, { "F9", KEY_F9 }, { "F10", KEY_F10 }, { "F11", KEY_F11 }, { "F12", KEY_F12 },
   { "Escape", KEY_ESC }, { "Backquote", KEY_TILDE }, { "Minus", KEY_MINUS }, { "Equal", KEY_EQUALS },
   { "Backspace", KEY_BACKSPACE }, { "Tab", KEY_TAB }, { "BracketLeft", KEY_OPENBRACE },
   { "BracketRight", KEY_CLOSEBRACE }, { "Enter", KEY_ENTER }, { "Semicolon", KEY_COLON },
   { "Quote", KEY_QUOTE }, { "Backslash", KEY_BACKSLASH }, { "IntlBackslash", KEY_BACKSLASH2 },
   { "Comma", KEY_COMMA }, { "Period", KEY_STOP }, { "Slash", KEY_SLASH }, { "Space", KEY_SPACE },
   { "Insert", KEY_INSERT }, { "Delete", KEY_DEL }, { "Home", KEY_HOME }, { "End", KEY_END },
   { "PageUp", KEY_PGUP }, { "PageDown", KEY_PGDN }, { "ArrowLeft", KEY_LEFT }, { "ArrowRight", KEY_RIGHT },
   { "ArrowUp", KEY_UP }, { "ArrowDown", KEY_DOWN }, { "NumpadDivide", KEY_SLASH_PAD },
   { "NumpadMultiply", KEY_ASTERISK }, { "NumpadSubtract", KEY_MINUS_PAD }, { "NumpadAdd", KEY_PLUS_PAD },
   { "NumpadDecimal", KEY_DEL_PAD }, { "NumpadEnter", KEY_ENTER_PAD }, { "PrintScreen", KEY_PRTSCR },
   { "Pause", KEY_PAUSE }, { "IntlRo", KEY_ABNT_C1 }, { "IntlYen", KEY_YEN }, { "KanaMode", KEY_KANA },
   { "Convert", KEY_CONVERT }, { "NonConvert", KEY_NOCONVERT }, { "NumpadEqual", KEY_EQUALS_PAD },
   { "ShiftLeft", KEY_LSHIFT }, { "ShiftRight", KEY_RSHIFT }, { "ControlLeft", KEY_LCONTROL },
   { "ControlRight", KEY_RCONTROL }, { "AltLeft", KEY_ALT }, { "AltRight", KEY_ALTGR },
   { "MetaLeft", KEY_LWIN }, { "MetaRight", KEY_RWIN }, { "ContextMenu", KEY_MENU },
   { "ScrollLock", KEY_SCRLOCK }, { "NumLock", KEY_NUMLOCK }, { "CapsLock", KEY_CAPSLOCK },
};

EM_JS(void, web_key_map, (const char *code, int scancode), {
   Module.webKeyCodes = Module.webKeyCodes || {};
   Module.webKeyCodes[UTF8ToString(code)] = scancode;
});

EM_JS(void, web_key_listen, (void), {
   var ascii = { Escape: 27, Enter: 13, NumpadEnter: 13, Backspace: 8, Tab: 9, Delete: 127 };
   window.addEventListener('keydown', function (e) {
      var sc = Module.webKeyCodes[e.code] || 0;
      var ch = e.key.length == 1 ? e.key.charCodeAt(0) : (ascii[e.code] || 0);
      if (e.ctrlKey && ch >= 64 && ch < 128) ch &= 31;
      if (!sc && !ch) return;
      // The game has every key but the browser's own reload and developer keys.
      if (!(e.code == 'F5' || e.code == 'F12')) e.preventDefault();
      if (e.repeat && !ch) return;
      Module.webKeys.push(1, sc, ch);
   });
   window.addEventListener('keyup', function (e) {
      var sc = Module.webKeyCodes[e.code] || 0;
      if (sc) Module.webKeys.push(0, sc, 0);
   });
});

static int web_key_init(void)
{
   size_t i;
   for (i = 0; i < sizeof web_key_codes / sizeof web_key_codes[0]; i++)
      web_key_map(web_key_codes[i].code, web_key_codes[i].scancode);
   web_key_listen();
   return 0;
}
static void web_key_exit(void) { }

static KEYBOARD_DRIVER keybd_web = {
   KEYBOARD_WEB, EMPTY_STRING, EMPTY_STRING, "DOM keyboard", FALSE,
   web_key_init, web_key_exit, web_poll,
   NULL, NULL, NULL, NULL, NULL, NULL
};

/* ---- mouse, in picture pixels ---- */
EM_JS(void, web_mouse_setup, (void), {
   var c = Module.canvas;
   var st = { x: 0, y: 0, b: 0 };
   function put(e, dz) {
      var r = c.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) {
         st.x = Math.floor((e.clientX - r.left) * c.width / r.width);
         st.y = Math.floor((e.clientY - r.top) * c.height / r.height);
      }
      Module.webMouse.push([st.x, st.y, st.b, dz]);
   }
   var bit = [1, 4, 2];   // DOM left, middle, right
   c.addEventListener('mousemove', function (e) { put(e, 0); });
   c.addEventListener('mousedown', function (e) { st.b |= bit[e.button] || 0; put(e, 0); e.preventDefault(); });
   window.addEventListener('mouseup', function (e) { st.b &= ~(bit[e.button] || 0); put(e, 0); });
   c.addEventListener('wheel', function (e) { put(e, e.deltaY < 0 ? 1 : -1); e.preventDefault(); });
   c.addEventListener('contextmenu', function (e) { e.preventDefault(); });
});

static int web_mouse_init(void) { web_mouse_setup(); return 3; }
/* A polling driver: the dialogs then call poll_mouse() in their loops (a button held is tracked
 * in a loop without rest()), and this poll is where such loops give the browser control. */
static void web_mouse_poll(void) { web_poll(); }
static void web_mouse_exit(void) { }

static MOUSE_DRIVER mouse_web = {
   MOUSE_WEB, EMPTY_STRING, EMPTY_STRING, "DOM mouse",
   web_mouse_init, web_mouse_exit,
   web_mouse_poll, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL
};

/* ---- digital sound: the mixer into Web Audio ----
 * At every pump the mixer makes enough 1024-frame chunks to keep 100 ms scheduled ahead of the
 * AudioContext's clock, each played by an AudioBufferSourceNode at its start time. Browsers start
 * audio only after the first key or click. */
#define WEB_SAMPLES 1024
static short web_mix_buf[WEB_SAMPLES * 2];
static int web_audio_on;

EM_JS(int, web_audio_setup, (int freq), {
   var AC = window.AudioContext || window.webkitAudioContext;
   if (!AC) return 0;
   var ctx;
   try { ctx = new AC({ sampleRate: freq }); } catch (e) { return 0; }
   Module.webAudio = { ctx: ctx, end: 0, late: 0, chunks: 0 };
   var resume = function () { if (ctx.state !== 'running') ctx.resume(); };
   window.addEventListener('keydown', resume);
   window.addEventListener('mousedown', resume);
   return 1;
});

EM_JS(int, web_audio_wanted, (int frames, double ahead), {
   var a = Module.webAudio;
   if (!a || a.ctx.state !== 'running') return 0;
   var now = a.ctx.currentTime;
   if (a.end < now) { if (a.end > 0) a.late++; a.end = now + 0.01; }
   return Math.max(0, Math.ceil((now + ahead - a.end) * a.ctx.sampleRate / frames));
});

EM_JS(void, web_audio_push, (const short *buf, int n), {
   var a = Module.webAudio;
   var b = a.ctx.createBuffer(2, n, a.ctx.sampleRate);
   var l = b.getChannelData(0), r = b.getChannelData(1);
   var s = HEAP16.subarray(buf >> 1, (buf >> 1) + n * 2);
   for (var i = 0; i < n; i++) { l[i] = s[2 * i] / 32768; r[i] = s[2 * i + 1] / 32768; }
   var src = a.ctx.createBufferSource();
   src.buffer = b; src.connect(a.ctx.destination); src.start(a.end);
   a.end += n / a.ctx.sampleRate; a.chunks++;
});

static void web_audio_pump(void)
{
   int n;
   if (!web_audio_on) return;
   n = web_audio_wanted(WEB_SAMPLES, 0.1);
   if (n > 8) n = 8;
   while (n-- > 0) {
      _mix_some_samples((uintptr_t)web_mix_buf, 0, TRUE);
      web_audio_push(web_mix_buf, WEB_SAMPLES);
   }
}

static int web_digi_detect(int input) { return !input; }
static int web_digi_init(int input, int voices)
{
   if (input || !web_audio_setup(44100)) return -1;
   _sound_bits = 16; _sound_stereo = TRUE; _sound_freq = 44100;
   digi_web.voices = voices;
   if (_mixer_init(WEB_SAMPLES * 2, _sound_freq, _sound_stereo, TRUE, &digi_web.voices) != 0) return -1;
   web_audio_on = 1;
   return 0;
}
static void web_digi_exit(int input)
{
   if (input) return;
   web_audio_on = 0;
   _mixer_exit();
   EM_ASM({ if (Module.webAudio) Module.webAudio.ctx.close(); });
}
static int web_digi_buffer_size(void) { return WEB_SAMPLES; }

static DIGI_DRIVER digi_web = {
   DIGI_WEB, EMPTY_STRING, EMPTY_STRING, "Web Audio",
   0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
   web_digi_detect, web_digi_init, web_digi_exit, NULL, NULL, NULL, NULL, web_digi_buffer_size,
   _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice, _mixer_loop_voice,
   _mixer_get_position, _mixer_set_position, _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume,
   _mixer_stop_volume_ramp, _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency,
   _mixer_stop_frequency_sweep, _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
   _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato,
   0, 0, NULL, NULL, NULL, NULL, NULL, NULL
};

/* ---- timer: the browser's clock ---- */
static int web_timer_init(void) { last_tick_ms = last_yield_ms = emscripten_get_now(); return 0; }
static void web_timer_exit(void) { }
static void web_rest(unsigned int ms, void (*callback)(void))
{
   double end = emscripten_get_now() + ms;
   if (!callback) { web_yield(ms); return; }
   do { callback(); web_yield(1); } while (emscripten_get_now() < end);
}

static TIMER_DRIVER timer_web = {
   TIMER_WEB, EMPTY_STRING, EMPTY_STRING, "Browser clock",
   web_timer_init, web_timer_exit,
   NULL, NULL, NULL, NULL, NULL, NULL,
   web_rest
};

/* ---- joystick: the Gamepad API ----
 * The first gamepad is joystick 0: its buttons by number, its first two axes as stick 0, whose
 * directions are held past a quarter of the way, as the Linux driver's are. The count is taken
 * when the driver starts (browsers show a pad only once one of its buttons has been pressed on
 * the page); a pad that goes away reads as centred with no button down. */
EM_JS(int, web_pad_count, (void), {
   if (!navigator.getGamepads) return 0;
   var pads = navigator.getGamepads();
   for (var i = 0; i < pads.length; i++) if (pads[i] && pads[i].connected !== false) return 1;
   return 0;
});
EM_JS(int, web_pad_buttons, (void), {
   var pads = navigator.getGamepads ? navigator.getGamepads() : [];
   for (var i = 0; i < pads.length; i++) if (pads[i] && pads[i].connected !== false) return pads[i].buttons.length;
   return 0;
});
/* Fills state: button bits in state[0], axis 0 and 1 from -32767 to 32767 in state[1] and state[2];
 * returns 0 when no pad is there. */
EM_JS(int, web_pad_read, (int *state), {
   var pads = navigator.getGamepads ? navigator.getGamepads() : [];
   var pad = null;
   for (var i = 0; i < pads.length && !pad; i++) if (pads[i] && pads[i].connected !== false) pad = pads[i];
   if (!pad) return 0;
   var bits = 0;
   for (var b = 0; b < pad.buttons.length && b < 32; b++) {
      var button = pad.buttons[b];
      if (typeof button == 'object' ? button.pressed : button > 0.5) bits |= 1 << b;
   }
   var axis = function (k) {
      var v = +(pad.axes[k] || 0);
      return Math.round(Math.max(-1, Math.min(1, isFinite(v) ? v : 0)) * 32767);
   };
   HEAP32[state >> 2] = bits; HEAP32[(state >> 2) + 1] = axis(0); HEAP32[(state >> 2) + 2] = axis(1);
   return 1;
});

static const char *web_button_names[MAX_JOYSTICK_BUTTONS] = {
   "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
   "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"
};

static int web_joy_poll(void)
{
   int state[3] = { 0, 0, 0 }, i;
   if (num_joysticks < 1) return 0;
   web_pad_read(state);
   for (i = 0; i < joy[0].num_buttons; i++) joy[0].button[i].b = (state[0] >> i) & 1;
   for (i = 0; i < 2; i++) {
      JOYSTICK_AXIS_INFO *axis = &joy[0].stick[0].axis[i];
      int value = state[1 + i];
      axis->pos = value * 127 / 32767;
      axis->d1 = value < -8192;
      axis->d2 = value > 8192;
   }
   return 0;
}

static int web_joy_init(void)
{
   int i, buttons;
   num_joysticks = web_pad_count();
   if (num_joysticks < 1) return 0;
   buttons = web_pad_buttons();
   if (buttons > MAX_JOYSTICK_BUTTONS) buttons = MAX_JOYSTICK_BUTTONS;
   if (buttons < 0) buttons = 0;
   memset(&joy[0], 0, sizeof joy[0]);
   joy[0].flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
   joy[0].num_sticks = 1;
   joy[0].stick[0].flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
   joy[0].stick[0].num_axis = 2;
   joy[0].stick[0].name = "Stick";
   joy[0].stick[0].axis[0].name = "X";
   joy[0].stick[0].axis[1].name = "Y";
   joy[0].num_buttons = buttons;
   for (i = 0; i < buttons; i++) joy[0].button[i].name = web_button_names[i];
   return web_joy_poll();
}
static void web_joy_exit(void) { }

static JOYSTICK_DRIVER joystick_web = {
   JOY_TYPE_WEB, EMPTY_STRING, EMPTY_STRING, "Gamepad API",
   web_joy_init, web_joy_exit, web_joy_poll, NULL, NULL, NULL, NULL
};
