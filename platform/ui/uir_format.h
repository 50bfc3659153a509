#pragma once
// Reading the text resource files that describe panels (format: see uir_format.cpp). Plain C++
// without Qt, so that the fuzz target exercises exactly what LoadPanel reads.

#include "platform/ui/userint.h"

#include <string>
#include <vector>

namespace uir {

struct ColumnSpec {
    std::string label;
    int cellType = VAL_CELL_NUMERIC;
    int dataType = VAL_DOUBLE;
    int precision = 2;
    int width = 70;
};

struct ItemSpec {
    std::string label;
    double value = 0;
};

struct ControlSpec {
    int id = 0;
    int style = 0;
    int line = 0;
    std::string label;
    int top = 0, left = 0, width = -1, height = -1;
    CtrlCallbackPtr callback = nullptr;
    int dataType = -1;  // -1: the style's own
    bool hasValue = false;
    double value = 0;
    std::string text;
    bool hasText = false;
    int mode = -1;      // -1: the style's own
    bool hasMin = false, hasMax = false;
    double minValue = 0, maxValue = 0;
    double step = 0;    // 0: unchanged
    int precision = -1;
    int maxLength = 0;
    bool dimmed = false;
    bool visible = true;
    bool labelLeft = false;
    int labelWidth = 0;
    bool bold = false;
    int pointSize = 0;
    int textColor = -1, backColor = -1, onColor = -1;
    bool hasOnText = false, hasOffText = false;
    std::string onText, offText;
    double onValue = 1, offValue = 0;
    std::string image;
    bool masked = false;
    std::vector<ItemSpec> items;
    std::vector<ColumnSpec> columns;
    int rows = 0;
    std::vector<std::string> rowLabels;
    double interval = 1.0;
    bool enabled = true;
    std::string xName, yName;
    bool hasXRange = false, hasYRange = false;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

struct MenuSpec {
    int id = 0;
    int parent = 0;  // 0: a menu of the bar
    bool isMenu = false;
    std::string name;
    MenuCallbackPtr callback = nullptr;
    bool separatorBefore = false;
    bool dimmed = false;
    bool checked = false;
};

struct PanelSpec {
    int id = 0;
    int line = 0;
    std::string title;
    int top = VAL_AUTO_CENTER, left = VAL_AUTO_CENTER;
    int width = 400, height = 300;
    PanelCallbackPtr callback = nullptr;
    int closeControl = 0;
    bool closeBox = true, canMinimize = true, canMaximize = false, sizable = false;
    int backColor = -1;
    std::vector<ControlSpec> controls;
    std::vector<MenuSpec> menus;
};

struct Callbacks {
    const UiCallbackEntry *entries = nullptr;
    int count = 0;
};

// Reads panel panelId out of the file's text: 0 with out filled; UIE_RESOURCE_NOT_FOUND when
// the file holds no such panel; UIE_BAD_RESOURCE with error = "file:line: what" when the file
// (anywhere) does not follow the format, or the panel names a callback the table lacks.
int read_panel(const std::string &text, const std::string &fileName, int panelId, const Callbacks &callbacks,
               PanelSpec &out, std::string &error);

// Checks every panel of the file; fills ids with the panel numbers it holds. 0 or UIE_BAD_RESOURCE.
int check_file(const std::string &text, const std::string &fileName, const Callbacks &callbacks,
               std::vector<int> &ids, std::string &error);

}  // namespace uir
