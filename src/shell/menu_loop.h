#pragma once
// The menu loop: one level of the menu tree on the top two text lines of the screen.

#include <span>
#include <string_view>

namespace talven {

struct System;

using CommandHandler = void (*)(System&);

struct MenuNode {
    std::string_view strip;  // inner node: item names every 8 characters; empty for a leaf
    std::string_view help;   // this node's help line
    std::span<const MenuNode* const> children;
    CommandHandler handler = nullptr;  // leaf: nullptr means not installed

    bool isLeaf() const { return strip.empty(); }
};

// Shows one level with item `index` highlighted and handles keys until the level is left.
void runMenu(System& system, const MenuNode& node, int index);

// The panel of an item that is not installed; ends the command.
[[noreturn]] void notInstalled(System& system);

}  // namespace talven
