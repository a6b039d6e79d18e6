// Gives every character of the UTF-8 text that the keyboard map lacks a keycode of its own:
// zanflor_e2e_keys TEXT. Without it xdotool binds such a character to a scratch keycode just for
// its key press and takes the binding back at once, and a program slower than that reads the key
// under the next binding, or under none: the character comes out wrong or not at all.
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<unsigned long> CodePoints(const std::string& utf8) {
    std::vector<unsigned long> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned long cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXT\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(d, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    auto symAt = [&](int code, int level) { return map[(code - minCode) * perCode + level]; };
    auto bound = [&](KeySym ks) {
        for (int code = minCode; code <= maxCode; ++code)
            for (int level = 0; level < perCode; ++level)
                if (symAt(code, level) == ks)
                    return true;
        return false;
    };
    int next = maxCode; // free keycodes are taken from the top
    for (unsigned long cp : CodePoints(argv[1])) {
        if (cp < 0x80)
            continue; // the keyboard has these
        const KeySym ks = cp < 0x100 ? KeySym(cp) : KeySym(0x01000000 | cp);
        if (bound(ks))
            continue;
        auto freeCode = [&](int code) {
            for (int level = 0; level < perCode; ++level)
                if (symAt(code, level) != NoSymbol)
                    return false;
            return true;
        };
        while (next >= minCode && !freeCode(next))
            --next;
        if (next < minCode) {
            std::fprintf(stderr, "no free keycode left\n");
            return 1;
        }
        KeySym syms[2] = {ks, ks};
        XChangeKeyboardMapping(d, next, 2, syms, 1);
        for (int level = 0; level < perCode && level < 2; ++level)
            map[(next - minCode) * perCode + level] = ks;
        --next;
    }
    XSync(d, False);
    XFree(map);
    XCloseDisplay(d);
    return 0;
}
