// Small X requests the window scenarios need beyond xdotool.
//   zanflor_e2e_x close WINDOW-ID  asks a window to close as a window manager does for its close
//                                  box: a WM_DELETE_WINDOW client message (id in decimal)
//   zanflor_e2e_x map TEXT         gives every character of TEXT that the keyboard lacks a spare
//                                  keycode of its own, and keeps it. xdotool would otherwise bind
//                                  each such character just for its key press and undo that at
//                                  once; a busy program reads the keyboard map after the undo and
//                                  sees another character.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Close(Display* display, const char* id) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(std::strtoul(id, nullptr, 10));
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    return XSendEvent(display, e.xclient.window, False, NoEventMask, &e) ? 0 : 1;
}

std::vector<unsigned long> CodePoints(const std::string& utf8) {
    std::vector<unsigned long> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        unsigned long cp = n == 1 ? b : b & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + size_t(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

int Map(Display* display, const char* text) {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    const int count = maxCode - minCode + 1;
    KeySym* map = XGetKeyboardMapping(display, KeyCode(minCode), count, &perCode);
    auto mapped = [&](KeySym sym) {
        for (int i = 0; i < count * perCode; ++i)
            if (map[i] == sym)
                return true;
        return false;
    };
    int spare = 0;
    int rc = 0;
    for (unsigned long cp : CodePoints(text)) {
        if (cp < 0x80)
            continue; // on the keyboard already
        const KeySym sym = cp < 0x100 ? KeySym(cp) : KeySym(0x01000000 | cp);
        if (mapped(sym))
            continue;
        while (spare < count) {
            bool empty = true;
            for (int k = 0; k < perCode; ++k)
                empty = empty && map[spare * perCode + k] == NoSymbol;
            if (empty)
                break;
            ++spare;
        }
        if (spare == count) {
            std::fprintf(stderr, "zanflor_e2e_x: no spare keycode left\n");
            rc = 1;
            break;
        }
        std::vector<KeySym> syms(size_t(perCode), NoSymbol);
        syms[0] = sym;
        if (perCode > 1)
            syms[1] = sym;
        XChangeKeyboardMapping(display, minCode + spare, perCode, syms.data(), 1);
        for (int k = 0; k < perCode; ++k)
            map[spare * perCode + k] = syms[size_t(k)];
    }
    XFree(map);
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "close") != 0 && std::strcmp(argv[1], "map") != 0)) {
        std::fprintf(stderr, "usage: zanflor_e2e_x close WINDOW-ID | map TEXT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "zanflor_e2e_x: no display\n");
        return 1;
    }
    const int rc =
        std::strcmp(argv[1], "close") == 0 ? Close(display, argv[2]) : Map(display, argv[2]);
    XSync(display, False);
    XCloseDisplay(display);
    return rc;
}
