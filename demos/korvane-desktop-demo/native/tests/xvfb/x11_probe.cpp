// Test helper for the tests in a real X server; what xdotool cannot do:
//
//   x11_probe close WINDOW          asks the window to close, as a window manager's close
//                                   button does (WM_DELETE_WINDOW)
//   x11_probe mapped WINDOW         prints "yes" when the window is viewable, else "no"
//   x11_probe colour WINDOW RRGGBB  prints how many of the window's pixels have that colour
//                                   (each channel within 8)
//   x11_probe ppm WINDOW            writes the window's pixels as a binary PPM (P6); the
//                                   window 0 is the whole screen
//   x11_probe grab KEYSYM           holds KEYSYM as a global shortcut, as another program
//                                   would; prints "ready", then exits at its first press
//   x11_probe popups ROOT           prints how many override-redirect windows (menus, for
//                                   one) are viewable below ROOT (0: the screen's root)

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

// A passive grab on the root window, the way a program's global shortcut is
// taken: each press makes the X server grab the keyboard until the release.
int grab(Display* display, const char* name) {
  const KeySym keysym = XStringToKeysym(name);
  const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (code == 0) {
    std::fprintf(stderr, "x11_probe: no key %s\n", name);
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XGrabKey(display, code, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress && event.xkey.keycode == code) {
        std::printf("pressed\n");
        return 0;
      }
    }
    if (poll(&connection, 1, 30000) <= 0) return 1;  // nobody pressed it
  }
}

int write_ppm(Display* display, Window window, const XWindowAttributes& attributes) {
  XImage* image =
      XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  std::printf("P6\n%d %d\n255\n", attributes.width, attributes.height);
  std::string row(static_cast<std::size_t>(attributes.width) * 3, '\0');
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      row[x * 3] = static_cast<char>((pixel >> 16) & 0xff);
      row[x * 3 + 1] = static_cast<char>((pixel >> 8) & 0xff);
      row[x * 3 + 2] = static_cast<char>(pixel & 0xff);
    }
    std::fwrite(row.data(), 1, row.size(), stdout);
  }
  XDestroyImage(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: x11_probe close|mapped|colour|ppm WINDOW [RRGGBB]\n"
                 "       x11_probe grab KEYSYM\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_probe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  const std::string command = argv[1];
  if (command == "grab") return grab(display, argv[2]);
  Window window = std::strtoul(argv[2], nullptr, 0);
  if (window == 0) window = DefaultRootWindow(display);  // 0: the whole screen

  if (command == "close") {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
  }
  if (command == "popups") {
    Window root = window != 0 ? window : DefaultRootWindow(display), parent = 0;
    Window* children = nullptr;
    unsigned int count = 0, popups = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes child{};
        popups += XGetWindowAttributes(display, children[i], &child) && child.override_redirect &&
                  child.map_state == IsViewable;
      }
      XFree(children);
    }
    std::printf("%u\n", popups);
    return 0;
  }
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) {
    std::printf("no\n");
    return command == "mapped" ? 0 : 1;
  }
  if (command == "mapped") {
    std::printf("%s\n", attributes.map_state == IsViewable ? "yes" : "no");
    return 0;
  }
  if (command == "ppm") return write_ppm(display, window, attributes);
  if (command == "colour" && argc == 4) {
    const unsigned long want = std::strtoul(argv[3], nullptr, 16);
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    long count = 0;
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        bool close = true;
        for (int shift : {16, 8, 0}) {
          const long have = static_cast<long>((pixel >> shift) & 0xff);
          const long wanted = static_cast<long>((want >> shift) & 0xff);
          close = close && std::labs(have - wanted) <= 8;
        }
        count += close;
      }
    }
    XDestroyImage(image);
    std::printf("%ld\n", count);
    return 0;
  }
  std::fprintf(stderr, "x11_probe: unknown command %s\n", command.c_str());
  return 2;
}
