#pragma once
// Finding a node of the menu tree by the item names a user would pick, for the tests.

#include <algorithm>
#include <string>
#include <string_view>

#include "shell/menu_tree.h"

namespace talven::test {

// Item i's name as the strip shows it: eight columns from 8 × i, trailing blanks dropped.
inline std::string itemName(const MenuNode& node, std::size_t i) {
    std::string name(node.strip.substr(8 * i, 8));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

inline const MenuNode* childNamed(const MenuNode& node, std::string_view name) {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (itemName(node, i) == name) return node.children[i];
    }
    return nullptr;
}

// The node at a path of item names ("/ENVIRN/CONFIG"); "" is the root, "breakpoint/…" starts
// at the breakpoint menu. nullptr when an item is missing.
inline const MenuNode* nodeAt(std::string_view path) {
    const MenuNode* node = &rootMenu();
    if (path.substr(0, 10) == "breakpoint") {
        node = &breakpointMenu();
        path.remove_prefix(10);
    }
    while (!path.empty() && node != nullptr) {
        path.remove_prefix(1);  // the "/"
        const std::size_t end = std::min(path.find('/'), path.size());
        node = childNamed(*node, path.substr(0, end));
        path.remove_prefix(end);
    }
    return node;
}

}  // namespace talven::test
