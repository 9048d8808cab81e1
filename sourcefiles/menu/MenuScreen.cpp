// Drawing a menu screen and moving through it.
#include "MenuScreen.h"

#include "TextRenderer.h"

#include <algorithm>

namespace {

const glm::vec4 white(1.0f);
const glm::vec4 selectedColour(1.0f, 0.85f, 0.3f, 1.0f);
const glm::vec4 titleColour(0.55f, 0.8f, 1.0f, 1.0f);
const glm::vec4 messageColour(1.0f, 0.5f, 0.4f, 1.0f);
constexpr const char* marker = "> ";
constexpr const char* noMarker = "  ";

// The widest label, so that every value starts in one column.
std::size_t labelColumn(const MenuScreen& screen)
{
    // A screen without items gives column 0.
    std::size_t column = 0;
    for (const MenuItem& item : screen.items)
        column = std::max(column, item.label.size());
    return column;
}

// An item as one line of text, marker and value included.
std::string itemText(const MenuScreen& screen, std::size_t index)
{
    const MenuItem& item = screen.items[index];
    // The selected item starts with "> " and every other item with two spaces. The label follows
    // in both cases.
    std::string text = (static_cast<int>(index) == screen.selected ? marker : noMarker) + item.label;
    if (!item.value.empty()) {
        // Pads the line to the marker, the widest label and two spaces. With the labels "Strength"
        // (8) and "Sound" (5), every value starts at character 2 + 8 + 2 = 12. The padding never
        // cuts a label, since none is wider than the column.
        text.resize(std::string(marker).size() + labelColumn(screen) + 2, ' ');
        // The angle brackets show that left and right change this value.
        text += item.adjustable ? "< " + item.value + " >" : item.value;
    }
    return text;
}

// The longest line of the screen in characters.
std::size_t widestLine(const MenuScreen& screen)
{
    std::size_t widest = screen.title.size();
    for (const std::string& line : screen.lines)
        widest = std::max(widest, line.size());
    for (std::size_t i = 0; i < screen.items.size(); ++i)
        widest = std::max(widest, itemText(screen, i).size() + 4);
    return std::max(widest, screen.message.size());
}

} // namespace

int menuTextSize(int width, int height)
{
    // At 1280 x 720 this gives min(30, 32) = 30. At 640 x 360 it gives min(15, 16) = 15. Tiny
    // pictures still get 8.
    return std::max(8, std::min(height / 24, width / 40));
}

MenuLayout layoutMenu(const MenuScreen& screen, int width, int height)
{
    MenuLayout layout;
    // Title, a gap, the lines and a gap after them, the items, a gap and the message, with a row
    // of room above and below: all of it fits the picture.
    const int rows = 1 + 1 + static_cast<int>(screen.lines.size()) + (screen.lines.empty() ? 0 : 1) +
                     static_cast<int>(screen.items.size()) + 2 + 2;
    const int columns = static_cast<int>(widestLine(screen)) + 2;
    // The size is the smallest of the preferred size, the height per row and the width per column,
    // but never under 4. A picture too small for 4 pixels per row is overrun.
    layout.size = std::max(4, std::min({menuTextSize(width, height), height / rows, width / columns}));
    const int size = layout.size;
    // Centres the rows - 2 rows of content vertically (+y up) and puts the title's bottom one row
    // under the block's top. At 720 high, size 30 and 14 rows: (720 + 360) / 2 - 30 = 510.
    int y = (height + (rows - 2) * size) / 2 - size;
    layout.titleY = y;
    y -= 2 * size;
    for (std::size_t i = 0; i < screen.lines.size(); ++i) {
        layout.lineY.push_back(y);
        y -= size;
    }
    // The gap after the lines appears only when there are lines.
    if (!screen.lines.empty())
        y -= size;
    std::size_t widestItem = 0;
    for (std::size_t i = 0; i < screen.items.size(); ++i) {
        layout.itemY.push_back(y);
        y -= size;
        widestItem = std::max(widestItem, itemText(screen, i).size() + 4);
    }
    layout.messageY = y - size;
    layout.itemWidth = static_cast<int>(widestItem) * size;
    // Centred across the picture. This goes negative when the items are wider than the picture.
    layout.itemLeft = (width - layout.itemWidth) / 2;
    return layout;
}

int menuItemAt(const MenuScreen& screen, int width, int height, double x, double y)
{
    // The layout is rebuilt from the same screen and size as drawMenu uses, so the hit test
    // matches what was drawn.
    const MenuLayout layout = layoutMenu(screen, width, height);
    if (x < layout.itemLeft || x >= layout.itemLeft + layout.itemWidth)
        return -1;
    for (std::size_t i = 0; i < layout.itemY.size(); ++i) {
        // Each item owns the band from its glyphs' bottom up to one size above it.
        if (y >= layout.itemY[i] && y < layout.itemY[i] + layout.size)
            return static_cast<int>(i);
    }
    return -1;
}

void drawMenu(const MenuScreen& screen, TextRenderer& text, int width, int height)
{
    const MenuLayout layout = layoutMenu(screen, width, height);
    const int size = layout.size;
    // The picture darkened, and darker still behind the screen's own lines, so that they read
    // over anything the level or the head-up display shows there.
    text.fillRectangle(0, 0, width, height, glm::vec4(0.0f, 0.0f, 0.0f, 0.5f));
    const int panelWidth = std::min(width, static_cast<int>(widestLine(screen) + 4) * size);
    // The panel ends one row under the message if there is one, else under the last item, else
    // under the title.
    const int panelBottom = (screen.message.empty() ? (layout.itemY.empty() ? layout.titleY : layout.itemY.back())
                                                    : layout.messageY) - size;
    // The panel's height reaches two rows above the title's bottom.
    text.fillRectangle((width - panelWidth) / 2, panelBottom, panelWidth, layout.titleY + 2 * size - panelBottom,
                       glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
    text.drawShadowedText(TextInfo(width / 2, layout.titleY, size, screen.title, "middle"), titleColour);
    for (std::size_t i = 0; i < screen.lines.size(); ++i) {
        const glm::vec4 colour = i < screen.lineColours.size() ? screen.lineColours[i] : white;
        text.drawShadowedText(TextInfo(width / 2, layout.lineY[i], size, screen.lines[i], "middle"), colour);
    }
    for (std::size_t i = 0; i < screen.items.size(); ++i) {
        const bool selected = static_cast<int>(i) == screen.selected;
        if (selected)
            text.fillRectangle(layout.itemLeft, layout.itemY[i] - size / 8, layout.itemWidth, size + size / 4,
                               glm::vec4(1.0f, 1.0f, 1.0f, 0.12f));
        text.drawShadowedText(TextInfo(layout.itemLeft + 2 * size, layout.itemY[i], size, itemText(screen, i), "left"),
                              selected ? selectedColour : white);
    }
    if (!screen.message.empty())
        text.drawShadowedText(TextInfo(width / 2, layout.messageY, size, screen.message, "middle"), messageColour);
}

MenuChoice handleMenuInput(MenuScreen& screen, const MenuInput& input, int width, int height)
{
    MenuChoice choice;
    const int count = static_cast<int>(screen.items.size());
    // With no items only back passes through, and the selection is left alone.
    if (count == 0) {
        choice.back = input.back;
        return choice;
    }
    // Clamped because the page may have lost items since the selection was made.
    screen.selected = std::clamp(screen.selected, 0, count - 1);
    // The pointer is consulted only when it moved or clicked, so a still mouse does not override
    // keyboard or controller selection.
    const int pointed = (input.pointerMoved || input.click)
                            ? menuItemAt(screen, width, height, input.pointerX, input.pointerY)
                            : -1;
    if (pointed >= 0)
        screen.selected = pointed;
    // Up and down are applied after the pointer and wrap round. With 4 items, up from 0 gives (0 +
    // 3) % 4 = 3.
    if (input.up)
        screen.selected = (screen.selected + count - 1) % count;
    if (input.down)
        screen.selected = (screen.selected + 1) % count;
    const MenuItem& item = screen.items[static_cast<std::size_t>(screen.selected)];
    // Back wins over every other input in the same frame, and left wins over right.
    if (input.back) {
        choice.back = true;
    } else if (item.adjustable && (input.left || input.right)) {
        choice.item = item.id;
        choice.change = input.left ? -1 : 1;
    } else if (input.choose || (input.click && pointed >= 0)) {
        choice.item = item.id;
        // Choosing a setting steps it on, so a setting works with one button (A, Enter, a click).
        choice.change = item.adjustable ? 1 : 0;
    }
    return choice;
}
