/* Small X11 client for the desktop tests: finds the app's window, sends it the
 * close request a window manager would send, types real key strokes through
 * XTest, and watches for the first window to be mapped.
 *
 *   xwin find PID              one line "0xID X Y WIDTH HEIGHT" per viewable
 *                              top-level window whose _NET_WM_PID is PID
 *   xwin close WINDOW          WM_DELETE_WINDOW client message
 *   xwin key WINDOW COMBO...   focus WINDOW, then press each combo in turn,
 *                              e.g. "ctrl+shift+s" or "F10" "Right" "Return"
 *   xwin wait-map TIMEOUT_MS   wall-clock nanoseconds at the first MapNotify of
 *                              a top-level window (exit 1 on time-out)
 *   xwin pixels WINDOW X Y W H the colours of that rectangle of WINDOW, as
 *                              H lines of W "rrggbb" words
 *   xwin drop WINDOW X Y URI...
 *                              drag the URIs as "text/uri-list" from a window of
 *                              our own onto WINDOW at root position X,Y and drop
 *                              them there, as a file manager does (XDND 5); exit
 *                              0 once the target reports the drop as accepted
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int fail(const char* message) {
  fprintf(stderr, "xwin: %s\n", message);
  return 2;
}

static long window_pid(Display* display, Window window) {
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = NULL;
  long pid = -1;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                         &data) == Success &&
      data && count == 1 && format == 32)
    pid = (long)*(unsigned long*)data;
  if (data) XFree(data);
  return pid;
}

/* A window listed by XQueryTree can be gone before it is asked about (a popup
 * closing). Xlib's default handler would end the program on that BadWindow;
 * this one lets the failing call return its failure instead. */
static XErrorHandler default_handler;
static int skip_vanished(Display* display, XErrorEvent* error) {
  return error->error_code == BadWindow ? 0 : default_handler(display, error);
}

static int find(Display* display, long pid) {
  Window root = DefaultRootWindow(display), parent, *children = NULL;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return fail("cannot list windows");
  default_handler = XSetErrorHandler(skip_vanished);
  for (unsigned int i = 0; i < count; i++) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable || attributes.override_redirect) continue;
    if (window_pid(display, children[i]) != pid) continue;
    int x, y;
    Window child;
    if (!XTranslateCoordinates(display, children[i], root, 0, 0, &x, &y, &child)) continue;
    printf("0x%lx %d %d %d %d\n", children[i], x, y, attributes.width, attributes.height);
  }
  if (children) XFree(children);
  return 0;
}

static int send_close(Display* display, Window window) {
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return fail("cannot send the close request");
  XSync(display, False);
  return 0;
}

static KeyCode keycode_for(Display* display, const char* name) {
  const char* keysym_name = strcmp(name, "ctrl") == 0    ? "Control_L"
                            : strcmp(name, "shift") == 0 ? "Shift_L"
                            : strcmp(name, "alt") == 0   ? "Alt_L"
                                                         : name;
  KeySym keysym = XStringToKeysym(keysym_name);
  return keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
}

static int press(Display* display, const char* combo) {
  KeyCode codes[8];
  int count = 0;
  char buffer[128];
  snprintf(buffer, sizeof buffer, "%s", combo);
  for (char* part = strtok(buffer, "+"); part; part = strtok(NULL, "+")) {
    if (count == 8) return fail("too many keys");
    codes[count] = keycode_for(display, part);
    if (!codes[count]) return fail("unknown key name");
    count++;
  }
  for (int i = 0; i < count; i++) XTestFakeKeyEvent(display, codes[i], True, CurrentTime);
  for (int i = count - 1; i >= 0; i--) XTestFakeKeyEvent(display, codes[i], False, CurrentTime);
  XSync(display, False);
  return 0;
}

/* No window manager runs under Xvfb, so focus the window ourselves and put the
 * pointer over it; then the key strokes reach it as they would from a user.
 * A short pause between combos gives menus time to pop up, as typing would. */
static int send_keys(Display* display, Window window, char** combos, int count) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return fail("no such window");
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XWarpPointer(display, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
  XSync(display, False);
  for (int i = 0; i < count; i++) {
    if (i > 0) nanosleep(&(struct timespec){0, 80 * 1000000L}, NULL);
    int status = press(display, combos[i]);
    if (status) return status;
  }
  return 0;
}

static int print_pixels(Display* display, Window window, int x, int y, unsigned w, unsigned h) {
  XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
  if (!image) return fail("cannot read the window's pixels");
  for (unsigned row = 0; row < h; row++)
    for (unsigned column = 0; column < w; column++)
      printf("%06lx%c", XGetPixel(image, (int)column, (int)row) & 0xffffff, column + 1 == w ? '\n' : ' ');
  XDestroyImage(image);
  return 0;
}

static long long now_ns(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static int wait_map(Display* display, int timeout_ms) {
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  /* Ready: the caller may start the program now. */
  printf("ready\n");
  fflush(stdout);
  long long deadline = now_ns() + (long long)timeout_ms * 1000000LL;
  struct pollfd source = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
        printf("%lld\n", now_ns());
        return 0;
      }
    }
    long long left = deadline - now_ns();
    if (left <= 0) return 1;
    poll(&source, 1, (int)(left / 1000000LL) + 1);
  }
}

/* One XDND client message from our source window to the target. */
static void xdnd_send(Display* display, Window target, const char* type, long l1, long l2, long l3, long l4,
                      Window source) {
  XEvent event = {0};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)source;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

/* Hands the dropped data to whoever asks for the XDND selection. */
static void answer_selection(Display* display, XSelectionRequestEvent* request, const char* data) {
  Atom uri_list = XInternAtom(display, "text/uri-list", False);
  XEvent reply = {0};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request->requestor;
  reply.xselection.selection = request->selection;
  reply.xselection.target = request->target;
  reply.xselection.time = request->time;
  reply.xselection.property = None;
  if (request->target == uri_list) {
    Atom property = request->property != None ? request->property : request->target;
    XChangeProperty(display, request->requestor, property, uri_list, 8, PropModeReplace, (const unsigned char*)data,
                    (int)strlen(data));
    reply.xselection.property = property;
  }
  XSendEvent(display, request->requestor, False, NoEventMask, &reply);
  XFlush(display);
}

static int drop(Display* display, Window target, int x, int y, char** uris, int count) {
  char data[8192] = "";
  for (int i = 0; i < count; i++) {
    if (strlen(data) + strlen(uris[i]) + 3 > sizeof data) return fail("too many URIs");
    strcat(data, uris[i]);
    strcat(data, "\r\n");
  }
  Window root = DefaultRootWindow(display);
  Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  Atom selection = XInternAtom(display, "XdndSelection", False);
  Atom status_type = XInternAtom(display, "XdndStatus", False);
  Atom finished_type = XInternAtom(display, "XdndFinished", False);
  Atom copy = XInternAtom(display, "XdndActionCopy", False);
  XSetSelectionOwner(display, selection, source, CurrentTime);
  if (XGetSelectionOwner(display, selection) != source) return fail("cannot own the XDND selection");

  xdnd_send(display, target, "XdndEnter", 5L << 24, (long)XInternAtom(display, "text/uri-list", False), None, None,
            source);
  xdnd_send(display, target, "XdndPosition", 0, ((long)x << 16) | y, CurrentTime, (long)copy, source);
  long long deadline = now_ns() + 10000LL * 1000000LL;
  struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
  int dropped = 0;
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionRequest) {
        answer_selection(display, &event.xselectionrequest, data);
      } else if (event.type == ClientMessage && event.xclient.message_type == status_type && !dropped) {
        if (!(event.xclient.data.l[1] & 1)) {
          xdnd_send(display, target, "XdndLeave", 0, 0, 0, 0, source);
          return fail("the target refused the drag");
        }
        xdnd_send(display, target, "XdndDrop", 0, CurrentTime, 0, 0, source);
        dropped = 1;
      } else if (event.type == ClientMessage && event.xclient.message_type == finished_type) {
        return event.xclient.data.l[1] & 1 ? 0 : fail("the target did not accept the drop");
      }
    }
    long long left = deadline - now_ns();
    if (left <= 0) return fail(dropped ? "no XdndFinished" : "no XdndStatus");
    poll(&connection, 1, (int)(left / 1000000LL) + 1);
  }
}

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: xwin find PID | close WINDOW | key WINDOW COMBO... | wait-map TIMEOUT_MS | pixels WINDOW X Y W H | "
                "drop WINDOW X Y URI...");
  Display* display = XOpenDisplay(NULL);
  if (!display) return fail("cannot open the display");
  const char* verb = argv[1];
  int status;
  if (strcmp(verb, "find") == 0)
    status = find(display, strtol(argv[2], NULL, 10));
  else if (strcmp(verb, "close") == 0)
    status = send_close(display, (Window)strtoul(argv[2], NULL, 0));
  else if (strcmp(verb, "key") == 0 && argc >= 4)
    status = send_keys(display, (Window)strtoul(argv[2], NULL, 0), argv + 3, argc - 3);
  else if (strcmp(verb, "wait-map") == 0)
    status = wait_map(display, atoi(argv[2]));
  else if (strcmp(verb, "pixels") == 0 && argc == 7)
    status = print_pixels(display, (Window)strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]),
                          (unsigned)atoi(argv[5]), (unsigned)atoi(argv[6]));
  else if (strcmp(verb, "drop") == 0 && argc >= 6)
    status = drop(display, (Window)strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]), argv + 5, argc - 5);
  else
    status = fail("unknown command");
  XCloseDisplay(display);
  return status;
}
