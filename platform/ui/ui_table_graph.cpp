// Table controls (typed columns, cells (column, row) from 1) and graphs on Qt Charts.

#include "platform/ui/ui_internal.h"
#include "platform/ui/ui_widgets.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace ui {

// Splits 0xRRGGBB into its parts: 0xFF8000 gives red 255, green 128 and blue 0. Bits above these
// 24 are dropped.
static QColor rgb(int color) { return QColor((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff); }

// ---- Tables -------------------------------------------------------------------------------

static FittedTable *table_of(Control &c) { return static_cast<FittedTable *>(c.widget.data()); }

// column and row count from 0. A numeric cell that was never set shows as empty rather than as 0.
static std::string cell_text(const Control &c, int column, int row)
{
    const TableColumn &col = c.columns[static_cast<std::size_t>(column)];
    const TableCell &cell = c.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    if (col.cellType == VAL_CELL_STRING)
        return cell.text;
    return cell.filled ? format_number(cell.number, col.dataType, col.precision) : std::string();
}

// Brings one Qt item (column and row from 0) in line with the stored cell, making the item on
// first use. The stored cells hold the data, and the widget only shows them.
static void show_cell(Control &c, QTableWidget *t, int column, int row)
{
    const TableColumn &col = c.columns[static_cast<std::size_t>(column)];
    const TableCell &cell = c.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    QTableWidgetItem *item = t->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        t->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(cell_text(c, column, row)));
    item->setTextAlignment(col.cellType == VAL_CELL_STRING ? Qt::AlignLeft | Qt::AlignVCenter
                                                           : Qt::AlignRight | Qt::AlignVCenter);
    // An indicator table's items can be neither selected nor edited.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (c.mode != VAL_INDICATOR)
        flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
    item->setFlags(flags);
    // A negative colour falls back to the default brush.
    item->setForeground(cell.textColor >= 0 ? QBrush(rgb(cell.textColor)) : QBrush());
    item->setBackground(cell.backColor >= 0 ? QBrush(rgb(cell.backColor)) : QBrush());
}

// column and row count from 1; out of range, or with no widget, nothing happens.
void render_cell(Control &c, int column, int row)
{
    FittedTable *t = table_of(c);
    if (!t || column < 1 || row < 1 || column > static_cast<int>(c.columns.size()) ||
        row > static_cast<int>(c.cells.size()))
        return;
    // Blocked so that setting the text is not taken by the itemChanged handler as a user's edit
    // and sent on as a commit.
    QSignalBlocker blocker(t);
    show_cell(c, t, column - 1, row - 1);
    // Note the order: cell_changed takes the row before the column, both from 0.
    t->cell_changed(row - 1, column - 1);
}

// Rebuilds the whole widget from the stored columns, rows and labels; used whenever the table's
// shape or headers change.
void render_table(Control &c)
{
    FittedTable *t = table_of(c);
    if (!t)
        return;
    QSignalBlocker blocker(t);
    int rows = static_cast<int>(c.cells.size());
    int columns = static_cast<int>(c.columns.size());
    t->setColumnCount(columns);
    t->setRowCount(rows);
    QStringList headers;
    std::vector<int> widths;
    for (int i = 0; i < columns; ++i) {
        const TableColumn &col = c.columns[static_cast<std::size_t>(i)];
        headers << QString::fromUtf8(col.label.c_str());
        widths.push_back(col.width);
    }
    t->setHorizontalHeaderLabels(headers);
    // The row header is shown only when at least one row has a non-empty label.
    bool anyRowLabel = false;
    QStringList rowHeaders;
    for (int r = 0; r < rows; ++r) {
        std::string label = r < static_cast<int>(c.rowLabels.size()) ? c.rowLabels[static_cast<std::size_t>(r)] : "";
        anyRowLabel = anyRowLabel || !label.empty();
        rowHeaders << QString::fromUtf8(label.c_str());
    }
    t->setVerticalHeaderLabels(rowHeaders);
    t->verticalHeader()->setVisible(anyRowLabel);
    // Indicator tables take no edits, selection or focus. Other tables edit on a double click, the
    // edit key or any typing.
    t->setEditTriggers(c.mode == VAL_INDICATOR ? QAbstractItemView::NoEditTriggers
                                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                     QAbstractItemView::AnyKeyPressed);
    t->setSelectionMode(c.mode == VAL_INDICATOR ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    t->setFocusPolicy(c.mode == VAL_INDICATOR ? Qt::NoFocus : Qt::StrongFocus);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col)
            show_cell(c, t, col, r);
    // Fitted to the titles and cells just shown.
    t->set_column_widths(std::move(widths));
}

// Makes the table widget and its label; edits in the widget reach the stored cells through the
// itemChanged handler.
void build_table(Panel &panel, Control &c)
{
    auto *t = new FittedTable(panel.content);
    t->horizontalHeader()->setHighlightSections(false);
    t->verticalHeader()->setDefaultSectionSize(QFontMetrics(t->font()).height() + 6);
    t->verticalHeader()->setHighlightSections(false);
    t->setAlternatingRowColors(true);
    t->setWordWrap(false);
    int ph = panel.handle, id = c.id;
    // The handler holds the panel handle and the control id rather than pointers, and looks both
    // up on each edit. After the control or its panel is discarded, it does nothing.
    QObject::connect(t, &QTableWidget::itemChanged, [ph, id](QTableWidgetItem *item) {
        Control *c = find_control(ph, id);
        Panel *p = find_panel(ph);
        if (!c || !p || !control_takes_input(*p, *c))
            return;
        int row = item->row(), column = item->column();
        if (row < 0 || column < 0 || row >= static_cast<int>(c->cells.size()) ||
            column >= static_cast<int>(c->columns.size()))
            return;
        const TableColumn &col = c->columns[static_cast<std::size_t>(column)];
        TableCell &cell = c->cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        if (col.cellType == VAL_CELL_STRING) {
            cell.text = item->text().toStdString();
        } else {
            bool ok = false;
            double v = item->text().toDouble(&ok);
            if (ok) {
                cell.number = coerce(v, col.dataType);
                cell.filled = true;
            }
        }
        // Redrawn in every case, so text that did not parse is replaced by the stored value, and a
        // number shows in its column's format.
        render_cell(*c, column + 1, row + 1);
        // The commit carries the row and then the column, both from 1.
        send_commit(ph, id, row + 1, column + 1);
    });
    c.widget = t;
    c.labelWidget = new QLabel(panel.content);
}

}  // namespace ui

using namespace ui;

// Checks the panel, then the control, then that the control is a table, and returns the first
// error found.
static int table_lookup(int panel, int control, Control *&c)
{
    if (!find_panel(panel))
        return UIE_INVALID_PANEL;
    c = find_control(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    return c->style == CTRL_TABLE ? 0 : UIE_WRONG_TYPE;
}

// cell.x is the column and cell.y the row, both from 1. The pointers point into the control's
// vectors and last only until rows or columns are inserted or deleted.
static int cell_lookup(int panel, int control, Point cell, Control *&c, TableCell *&out, const TableColumn *&col)
{
    if (int rc = table_lookup(panel, control, c))
        return rc;
    if (cell.x < 1 || cell.y < 1 || cell.x > static_cast<int>(c->columns.size()) ||
        cell.y > static_cast<int>(c->cells.size()))
        return UIE_INVALID_INDEX;
    col = &c->columns[static_cast<std::size_t>(cell.x - 1)];
    out = &c->cells[static_cast<std::size_t>(cell.y - 1)][static_cast<std::size_t>(cell.x - 1)];
    return 0;
}

int SetTableCellVal(int panel, int control, Point cell, double value)
{
    Control *c;
    TableCell *target;
    const TableColumn *col;
    if (int rc = cell_lookup(panel, control, cell, c, target, col))
        return rc;
    if (col->cellType != VAL_CELL_NUMERIC)
        return UIE_WRONG_TYPE;
    // The value is coerced to the column's data type before it is stored.
    target->number = coerce(value, col->dataType);
    target->filled = true;
    render_cell(*c, cell.x, cell.y);
    return 0;
}

int SetTableCellVal(int panel, int control, Point cell, const char *value)
{
    Control *c;
    TableCell *target;
    const TableColumn *col;
    if (int rc = cell_lookup(panel, control, cell, c, target, col))
        return rc;
    if (col->cellType != VAL_CELL_STRING)
        return UIE_WRONG_TYPE;
    // A null text is refused; an empty one clears the cell's text.
    if (!value)
        return UIE_INVALID_VALUE;
    target->text = value;
    render_cell(*c, cell.x, cell.y);
    return 0;
}

static int get_cell_number(int panel, int control, Point cell, double &value)
{
    Control *c;
    TableCell *target;
    const TableColumn *col;
    if (int rc = cell_lookup(panel, control, cell, c, target, col))
        return rc;
    if (col->cellType != VAL_CELL_NUMERIC)
        return UIE_WRONG_TYPE;
    value = target->number;
    return 0;
}

int GetTableCellVal(int panel, int control, Point cell, double *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    return get_cell_number(panel, control, cell, *value);
}

int GetTableCellVal(int panel, int control, Point cell, int *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    double v = 0;
    int rc = get_cell_number(panel, control, cell, v);
    if (rc == 0)
        *value = std::isnan(v) ? 0 : static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
    return rc;
}

static int get_cell_text(int panel, int control, Point cell, const std::string *&text)
{
    Control *c;
    TableCell *target;
    const TableColumn *col;
    if (int rc = cell_lookup(panel, control, cell, c, target, col))
        return rc;
    if (col->cellType != VAL_CELL_STRING)
        return UIE_WRONG_TYPE;
    text = &target->text;
    return 0;
}

int GetTableCellVal(int panel, int control, Point cell, UiTextOut text)
{
    const std::string *cellText = nullptr;
    if (int rc = get_cell_text(panel, control, cell, cellText))
        return rc;
    return copy_text(*cellText, text);
}

int table_cell_shown(int panel, int control, Point cell)
{
    Control *c;
    TableCell *target;
    const TableColumn *col;
    if (int rc = cell_lookup(panel, control, cell, c, target, col))
        return rc;
    // 1 or 0 for whether a cell shows something, negative on error. A string cell counts when it
    // is non-empty, a numeric one once it has been set.
    return col->cellType == VAL_CELL_STRING ? !target->text.empty() : target->filled;
}

int table_cell_text_size(int panel, int control, Point cell)
{
    const std::string *text = nullptr;
    if (int rc = get_cell_text(panel, control, cell, text))
        return rc;
    // The length in bytes, without a terminator.
    return text->size() > INT_MAX ? UIE_INVALID_VALUE : static_cast<int>(text->size());
}

int SetTableCellAttribute(int panel, int control, Point cell, int attribute, double value)
{
    if (attribute == ATTR_CTRL_VAL)
        return SetTableCellVal(panel, control, cell, value);
    Control *c;
    TableCell *target;
    const TableColumn *col;
    if (int rc = cell_lookup(panel, control, cell, c, target, col))
        return rc;
    switch (attribute) {
    // The double is cut to an int; a negative colour shows the default.
    case ATTR_TEXT_COLOR: target->textColor = static_cast<int>(value); break;
    case ATTR_BACKCOLOR: target->backColor = static_cast<int>(value); break;
    default: return UIE_INVALID_ATTRIBUTE;
    }
    render_cell(*c, cell.x, cell.y);
    return 0;
}

int SetTableCellAttribute(int panel, int control, Point cell, int attribute, const char *value)
{
    if (attribute == ATTR_CTRL_VAL)
        return SetTableCellVal(panel, control, cell, value);
    Control *c;
    TableCell *target;
    const TableColumn *col;
    if (int rc = cell_lookup(panel, control, cell, c, target, col))
        return rc;
    // The cell is still checked, so a bad address reports its own error before the attribute does.
    return UIE_INVALID_ATTRIBUTE;
}

// column -1 addresses every column.
template <typename F> static int for_columns(Control &c, int column, F &&apply)
{
    int n = static_cast<int>(c.columns.size());
    if (column != -1 && (column < 1 || column > n))
        return UIE_INVALID_INDEX;
    // On 4 columns, -1 runs 1 to 4. apply stops at its first error, which leaves the earlier
    // columns changed and the table not redrawn.
    int first = column == -1 ? 1 : column, last = column == -1 ? n : column;
    for (int i = first; i <= last; ++i)
        if (int rc = apply(c.columns[static_cast<std::size_t>(i - 1)], i))
            return rc;
    // Redrawn once, after every column addressed has changed.
    render_table(c);
    return 0;
}

int SetTableColumnAttribute(int panel, int control, int column, int attribute, double value)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    // NaN becomes 0. Other values are held within ±1e9 and then cut to an int, so 2.9 reads as 2.
    int v = std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -1e9, 1e9));
    return for_columns(*c, column, [&](TableColumn &col, int index) -> int {
        switch (attribute) {
        case ATTR_CELL_TYPE:
            if (v != VAL_CELL_NUMERIC && v != VAL_CELL_STRING)
                return UIE_INVALID_VALUE;
            // Changing a column's cell type empties all its cells; setting the same type keeps
            // them.
            if (v != col.cellType)
                for (auto &row : c->cells)
                    row[static_cast<std::size_t>(index - 1)] = TableCell{};
            col.cellType = v;
            // The data type follows the cell type: string columns get VAL_STRING, and a numeric
            // column that had VAL_STRING gets VAL_DOUBLE.
            if (v == VAL_CELL_STRING)
                col.dataType = VAL_STRING;
            else if (col.dataType == VAL_STRING)
                col.dataType = VAL_DOUBLE;
            return 0;
        case ATTR_DATA_TYPE:
            // Numeric data types run from VAL_CHAR up to, but not including, VAL_STRING, and only
            // numeric columns take them. VAL_STRING on a string column is accepted and changes
            // nothing.
            if (v < VAL_CHAR || v >= VAL_STRING || col.cellType != VAL_CELL_NUMERIC)
                return v == VAL_STRING && col.cellType == VAL_CELL_STRING ? 0 : UIE_INVALID_VALUE;
            col.dataType = v;
            // The stored numbers are coerced to the new type.
            for (auto &row : c->cells) {
                TableCell &cell = row[static_cast<std::size_t>(index - 1)];
                cell.number = coerce(cell.number, v);
            }
            return 0;
        case ATTR_COLUMN_WIDTH:
            if (v < 0)
                return UIE_INVALID_VALUE;
            col.width = v;
            return 0;
        case ATTR_PRECISION:
            // Precision is 0 to 15 decimals.
            if (v < 0 || v > 15)
                return UIE_INVALID_VALUE;
            col.precision = v;
            return 0;
        default:
            return UIE_INVALID_ATTRIBUTE;
        }
    });
}

int SetTableColumnAttribute(int panel, int control, int column, int attribute, const char *value)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    if (attribute != ATTR_LABEL_TEXT)
        return UIE_INVALID_ATTRIBUTE;
    if (!value)
        return UIE_INVALID_VALUE;
    // The text is copied into each column addressed; an empty text clears the labels.
    return for_columns(*c, column, [&](TableColumn &col, int) {
        col.label = value;
        return 0;
    });
}

int GetTableColumnAttribute(int panel, int control, int column, int attribute, int *value)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    // Reading takes a single column, so -1 is an invalid index here.
    if (column < 1 || column > static_cast<int>(c->columns.size()))
        return UIE_INVALID_INDEX;
    if (!value)
        return UIE_INVALID_VALUE;
    const TableColumn &col = c->columns[static_cast<std::size_t>(column - 1)];
    switch (attribute) {
    case ATTR_CELL_TYPE: *value = col.cellType; return 0;
    case ATTR_DATA_TYPE: *value = col.dataType; return 0;
    case ATTR_COLUMN_WIDTH: *value = col.width; return 0;
    case ATTR_PRECISION: *value = col.precision; return 0;
    default: return UIE_INVALID_ATTRIBUTE;
    }
}

int GetTableColumnAttribute(int panel, int control, int column, int attribute, UiTextOut text)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    if (column < 1 || column > static_cast<int>(c->columns.size()))
        return UIE_INVALID_INDEX;
    if (attribute != ATTR_LABEL_TEXT)
        return UIE_INVALID_ATTRIBUTE;
    return copy_text(c->columns[static_cast<std::size_t>(column - 1)].label, text);
}

int SetTableRowAttribute(int panel, int control, int row, int attribute, const char *value)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    int n = static_cast<int>(c->cells.size());
    if (row != -1 && (row < 1 || row > n))
        return UIE_INVALID_INDEX;
    if (attribute != ATTR_LABEL_TEXT)
        return UIE_INVALID_ATTRIBUTE;
    if (!value)
        return UIE_INVALID_VALUE;
    // The labels are sized to the row count first. Setting one row's label therefore gives every
    // other row an empty one, and the row header appears.
    c->rowLabels.resize(static_cast<std::size_t>(n));
    // -1 labels every row.
    for (int r = row == -1 ? 1 : row; r <= (row == -1 ? n : row); ++r)
        c->rowLabels[static_cast<std::size_t>(r - 1)] = value;
    render_table(*c);
    return 0;
}

int GetTableRowAttribute(int panel, int control, int row, int attribute, UiTextOut text)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    if (row < 1 || row > static_cast<int>(c->cells.size()))
        return UIE_INVALID_INDEX;
    if (attribute != ATTR_LABEL_TEXT)
        return UIE_INVALID_ATTRIBUTE;
    std::size_t r = static_cast<std::size_t>(row - 1);
    // A row with no label reads as empty.
    return copy_text(r < c->rowLabels.size() ? c->rowLabels[r] : std::string(), text);
}

int GetNumTableRows(int panel, int control, int *rows)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    if (!rows)
        return UIE_INVALID_VALUE;
    *rows = static_cast<int>(c->cells.size());
    return 0;
}

int GetNumTableColumns(int panel, int control, int *columns)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    if (!columns)
        return UIE_INVALID_VALUE;
    *columns = static_cast<int>(c->columns.size());
    return 0;
}

// The limits on a table's rows and columns, as the insert calls check them.
constexpr int kMaxTableRows = 100000;
constexpr int kMaxTableColumns = 1000;

int InsertTableRows(int panel, int control, int beforeRow, int count)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    int n = static_cast<int>(c->cells.size());
    if (beforeRow != -1 && (beforeRow < 1 || beforeRow > n + 1))
        return UIE_INVALID_INDEX;
    // Written as count > limit - n so that n + count is never computed: with 99999 rows, only 1
    // more row is accepted.
    if (count < 1 || count > kMaxTableRows - n)
        return UIE_INVALID_VALUE;
    // -1 and n + 1 both append after the last row.
    std::size_t at = beforeRow == -1 ? static_cast<std::size_t>(n) : static_cast<std::size_t>(beforeRow - 1);
    c->cells.insert(c->cells.begin() + static_cast<long>(at), static_cast<std::size_t>(count),
                    std::vector<TableCell>(c->columns.size()));
    // Labels are kept in line with the rows only when some exist; the new rows get empty labels.
    if (!c->rowLabels.empty() && at <= c->rowLabels.size())
        c->rowLabels.insert(c->rowLabels.begin() + static_cast<long>(at), static_cast<std::size_t>(count), "");
    FittedTable *t = table_of(*c);
    // Without labels, only the new rows are made in the widget. With labels, the whole table is
    // rebuilt so that the headers shift.
    if (t && c->rowLabels.empty()) {
        // Appending is the common case (a download adds one row per record): touch only the new rows.
        QSignalBlocker blocker(t);
        // Inserting at the same index count times pushes the earlier inserts down, which leaves
        // count blank rows starting at at.
        for (int i = 0; i < count; ++i)
            t->insertRow(static_cast<int>(at));
        for (int r = static_cast<int>(at); r < static_cast<int>(at) + count; ++r)
            for (int col = 0; col < static_cast<int>(c->columns.size()); ++col)
                show_cell(*c, t, col, r);
    } else {
        render_table(*c);
    }
    return 0;
}

// The rows or columns first .. first + count - 1 (count -1: to the end) of n, as [begin, end)
// from 0; 0 or a negative code.
static int span(int first, int count, int n, int &begin, int &end)
{
    if (first < 1 || first > n)
        return UIE_INVALID_INDEX;
    if (count == 0 || count < -1)
        return UIE_INVALID_VALUE;
    begin = first - 1;
    // first 3 with count -1 and n 10 gives [2, 10); count 20 is cut to the end and also gives [2,
    // 10); count 0 or below -1 is refused above.
    end = count == -1 || count > n - begin ? n : begin + count;
    return 0;
}

int DeleteTableRows(int panel, int control, int firstRow, int count)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    int first = 0, last = 0;
    if (int rc = span(firstRow, count, static_cast<int>(c->cells.size()), first, last))
        return rc;
    c->cells.erase(c->cells.begin() + first, c->cells.begin() + last);
    // Labels are erased only when they cover the deleted rows; otherwise they stay as they are.
    if (static_cast<int>(c->rowLabels.size()) >= last)
        c->rowLabels.erase(c->rowLabels.begin() + first, c->rowLabels.begin() + last);
    render_table(*c);
    return 0;
}

int InsertTableColumns(int panel, int control, int beforeColumn, int count, int cellType, int dataType)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    int n = static_cast<int>(c->columns.size());
    if (beforeColumn != -1 && (beforeColumn < 1 || beforeColumn > n + 1))
        return UIE_INVALID_INDEX;
    // The same limit as for rows, written the same way, against kMaxTableColumns.
    if (count < 1 || count > kMaxTableColumns - n)
        return UIE_INVALID_VALUE;
    if (cellType != VAL_CELL_NUMERIC && cellType != VAL_CELL_STRING)
        return UIE_INVALID_VALUE;
    // Numeric columns need a numeric data type. For a string column the dataType argument is
    // ignored and becomes VAL_STRING.
    if (cellType == VAL_CELL_NUMERIC && (dataType < VAL_CHAR || dataType >= VAL_STRING))
        return UIE_INVALID_VALUE;
    TableColumn col;
    col.cellType = cellType;
    col.dataType = cellType == VAL_CELL_STRING ? VAL_STRING : dataType;
    // New columns show integer types with 0 decimals and other types with 2.
    col.precision = is_integer_type(col.dataType) ? 0 : 2;
    std::size_t at = beforeColumn == -1 ? static_cast<std::size_t>(n) : static_cast<std::size_t>(beforeColumn - 1);
    c->columns.insert(c->columns.begin() + static_cast<long>(at), static_cast<std::size_t>(count), col);
    // Every row gets count empty cells at the same place, so each row stays as long as the column
    // list.
    for (auto &row : c->cells)
        row.insert(row.begin() + static_cast<long>(at), static_cast<std::size_t>(count), TableCell{});
    render_table(*c);
    return 0;
}

int DeleteTableColumns(int panel, int control, int firstColumn, int count)
{
    Control *c;
    if (int rc = table_lookup(panel, control, c))
        return rc;
    int first = 0, last = 0;
    if (int rc = span(firstColumn, count, static_cast<int>(c->columns.size()), first, last))
        return rc;
    c->columns.erase(c->columns.begin() + first, c->columns.begin() + last);
    // Each row loses the same cells, so each row stays as long as the column list.
    for (auto &row : c->cells)
        row.erase(row.begin() + first, row.begin() + last);
    render_table(*c);
    return 0;
}

// ---- Graphs -------------------------------------------------------------------------------

namespace ui {

// The first axis of that orientation. build_graph adds only QValueAxis axes, which makes the cast
// hold. Null before the chart exists.
static QValueAxis *axis(Control &c, Qt::Orientation orientation)
{
    if (!c.chart)
        return nullptr;
    auto axes = c.chart->axes(orientation);
    return axes.isEmpty() ? nullptr : static_cast<QValueAxis *>(axes.first());
}

// Every plot is drawn against its point numbers, so the horizontal axis ticks at whole numbers:
// the smallest step of 1, 2 or 5 times a power of ten that needs at most ten intervals.
static void set_whole_ticks(QValueAxis &x, double low, double high)
{
    // A span below 1 counts as 1. For 0..37 the step goes 1, 2, then 5, and since 5 × 10 = 50
    // covers 37, ticks come every 5; for a span of 230 the step grows to 50.
    double span = std::max(1.0, high - low);
    double step = 1;
    for (double decade = 1; step * 10 < span; decade *= 10)
        for (double f : {1.0, 2.0, 5.0})
            if (step * 10 < span)
                step = f * decade;
    x.setTickType(QValueAxis::TicksDynamic);
    // Anchored on a whole number so that ticks land on point numbers; the labels print as
    // integers.
    x.setTickAnchor(std::ceil(low));
    x.setTickInterval(step);
    x.setLabelFormat("%d");
}

// Sets titles, colour and both ranges from the control's fields and plots; it runs after every
// plot change and every range setting.
void render_graph(Control &c)
{
    QValueAxis *x = axis(c, Qt::Horizontal);
    QValueAxis *y = axis(c, Qt::Vertical);
    if (!x || !y)
        return;
    x->setTitleText(QString::fromUtf8(c.xName.c_str()));
    y->setTitleText(QString::fromUtf8(c.yName.c_str()));
    // A graph's background colour fills its plot area only, so that light traces show on a dark
    // area while the axis labels stay on the chart's own light background.
    if (c.backColor >= 0) {
        c.chart->setPlotAreaBackgroundBrush(QBrush(rgb(c.backColor)));
        c.chart->setPlotAreaBackgroundVisible(true);
    }
    double xMax = 1, yMin = 0, yMax = 0;
    bool any = false;
    for (const Plot &plot : c.plots) {
        // x runs to the longest plot's last point number, and at least to 1: plots of 5 and 8
        // points give 7.
        xMax = std::max(xMax, static_cast<double>(plot.y.size()) - 1);
        for (double v : plot.y) {
            // NaN and infinite points do not widen the y range.
            if (!std::isfinite(v))
                continue;
            yMin = any ? std::min(yMin, v) : v;
            yMax = any ? std::max(yMax, v) : v;
            any = true;
        }
    }
    // With no finite point, or with all points equal, the range widens by 1 each way: values all 3
    // give 2..4, and no values give -1..1.
    if (!any || yMin == yMax) {
        yMin -= 1;
        yMax += 1;
    }
    // Manual ranges replace the computed ones, and the ticks follow whichever range is used.
    double xLow = c.xManual ? c.xMin : 0, xHigh = c.xManual ? c.xMax : xMax;
    x->setRange(xLow, xHigh);
    set_whole_ticks(*x, xLow, xHigh);
    if (c.yManual) {
        y->setRange(c.yMin, c.yMax);
    } else {
        y->setRange(yMin, yMax);
        // applyNiceNumbers rounds the automatic y range outward to readable tick values.
        y->applyNiceNumbers();
    }
}

// Makes the chart with one bottom and one left value axis and no legend, inside a chart view on
// the panel; ui_plot_typed attaches the plots later.
void build_graph(Panel &panel, Control &c)
{
    c.chart = new QChart;
    c.chart->legend()->hide();
    c.chart->setMargins(QMargins(4, 4, 4, 4));
    c.chart->setBackgroundRoundness(0);
    auto *x = new QValueAxis;
    auto *y = new QValueAxis;
    // %g here; set_whole_ticks switches the x axis to %d on each render.
    x->setLabelFormat("%g");
    y->setLabelFormat("%g");
    c.chart->addAxis(x, Qt::AlignBottom);
    c.chart->addAxis(y, Qt::AlignLeft);
    auto *view = new QChartView(c.chart, panel.content);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::StyledPanel);
    c.widget = view;
    c.labelWidget = new QLabel(panel.content);
}

// Each point is drawn at x equal to its index. Scatter plots use a marker series, with markers of
// size 4 for a simple dot and 7 otherwise. All other styles use a line series with the pen above.
static QAbstractSeries *make_series(const Plot &plot)
{
    QPen pen(rgb(plot.color));
    pen.setWidthF(plot.plotStyle == VAL_THICK_LINE ? 2.0 : plot.plotStyle == VAL_FAT_LINE ? 3.0 : 1.2);
    pen.setStyle(plot.lineStyle == VAL_DASH ? Qt::DashLine : plot.lineStyle == VAL_DOT ? Qt::DotLine : Qt::SolidLine);
    if (plot.plotStyle == VAL_SCATTER) {
        auto *s = new QScatterSeries;
        s->setColor(rgb(plot.color));
        s->setBorderColor(rgb(plot.color));
        s->setMarkerSize(plot.pointStyle == VAL_SIMPLE_DOT ? 4 : 7);
        if (plot.pointStyle == VAL_SOLID_SQUARE)
            s->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        for (std::size_t i = 0; i < plot.y.size(); ++i)
            s->append(static_cast<double>(i), plot.y[i]);
        return s;
    }
    auto *s = new QLineSeries;
    s->setPen(pen);
    // A vertical bar is drawn as a line going 0, y, 0 at each point, so the bars are strokes
    // joined along zero.
    if (plot.plotStyle == VAL_VERTICAL_BAR) {
        for (std::size_t i = 0; i < plot.y.size(); ++i) {
            s->append(static_cast<double>(i), 0);
            s->append(static_cast<double>(i), plot.y[i]);
            s->append(static_cast<double>(i), 0);
        }
    } else {
        for (std::size_t i = 0; i < plot.y.size(); ++i)
            s->append(static_cast<double>(i), plot.y[i]);
        // Points are marked only for VAL_CONNECTED_POINTS.
        s->setPointsVisible(plot.plotStyle == VAL_CONNECTED_POINTS);
    }
    return s;
}

}  // namespace ui

static int graph_lookup(int panel, int control, Control *&c)
{
    if (!find_panel(panel))
        return UIE_INVALID_PANEL;
    c = find_control(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    return c->style == CTRL_GRAPH ? 0 : UIE_WRONG_TYPE;
}

// Reads n elements of type T from y and appends each one as a double.
template <typename T> static void widen(const void *y, int n, std::vector<double> &out)
{
    const T *p = static_cast<const T *>(y);
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<double>(p[i]));
}

// Copies numPoints values of elementType into a new plot, adds its series to the chart, and
// returns the plot's handle or a negative code.
int ui_plot_typed(int panel, int control, const void *y, int elementType, int numPoints, int yDataType,
                  int plotStyle, int pointStyle, int lineStyle, int pointFrequency, int color)
{
    Control *c;
    if (int rc = graph_lookup(panel, control, c))
        return rc;
    constexpr int kMaxPoints = 1000000;
    // The element type must match yDataType and be nonzero; 1 to 1000000 points are accepted.
    if (!y || elementType == 0 || elementType != yDataType || numPoints <= 0 || numPoints > kMaxPoints)
        return UIE_INVALID_VALUE;
    // Plot styles are checked as the range VAL_THIN_LINE to VAL_CONNECTED_POINTS; point and line
    // styles are not checked.
    if (plotStyle < VAL_THIN_LINE || plotStyle > VAL_CONNECTED_POINTS || pointFrequency < 0)
        return UIE_INVALID_VALUE;
    Plot plot;
    plot.y.reserve(static_cast<std::size_t>(numPoints));
    switch (elementType) {
    case VAL_CHAR: widen<signed char>(y, numPoints, plot.y); break;
    case VAL_UNSIGNED_CHAR: widen<unsigned char>(y, numPoints, plot.y); break;
    case VAL_SHORT_INTEGER: widen<short>(y, numPoints, plot.y); break;
    case VAL_UNSIGNED_SHORT_INTEGER: widen<unsigned short>(y, numPoints, plot.y); break;
    case VAL_INTEGER: widen<int>(y, numPoints, plot.y); break;
    case VAL_UNSIGNED_INTEGER: widen<unsigned>(y, numPoints, plot.y); break;
    case VAL_FLOAT: widen<float>(y, numPoints, plot.y); break;
    case VAL_DOUBLE: widen<double>(y, numPoints, plot.y); break;
    default: return UIE_INVALID_VALUE;
    }
    // Handles come from a per-control counter that this file only ever increases.
    plot.handle = c->nextPlot++;
    plot.plotStyle = plotStyle;
    plot.pointStyle = pointStyle;
    plot.lineStyle = lineStyle;
    plot.pointFrequency = pointFrequency;
    plot.color = color;
    if (c->chart) {
        QAbstractSeries *series = make_series(plot);
        c->chart->addSeries(series);
        // The series is attached to every axis of the chart, which are the two made by
        // build_graph.
        for (QAbstractAxis *a : c->chart->axes())
            series->attachAxis(a);
        plot.series.push_back(series);
    }
    c->plots.push_back(std::move(plot));
    render_graph(*c);
    // Read back from the list, since plot was moved into it.
    return c->plots.back().handle;
}

int DeleteGraphPlot(int panel, int control, int plotHandle, int refresh)
{
    (void)refresh;  // the chart redraws itself once the loop runs
    Control *c;
    if (int rc = graph_lookup(panel, control, c))
        return rc;
    // -1 succeeds even on a graph that has no plots.
    bool found = plotHandle == -1;
    for (auto it = c->plots.begin(); it != c->plots.end();) {
        if (plotHandle == -1 || it->handle == plotHandle) {
            for (QAbstractSeries *s : it->series) {
                // removeSeries hands the series back to the caller, so it is deleted here.
                c->chart->removeSeries(s);
                delete s;
            }
            it = c->plots.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    if (!found)
        return UIE_INVALID_PLOT;
    render_graph(*c);
    return 0;
}

int SetAxisScalingMode(int panel, int control, int axisId, int mode, double min, double max)
{
    Control *c;
    if (int rc = graph_lookup(panel, control, c))
        return rc;
    if ((axisId != VAL_XAXIS && axisId != VAL_LEFT_YAXIS) || (mode != VAL_MANUAL && mode != VAL_AUTOSCALE))
        return UIE_INVALID_VALUE;
    // Manual scaling needs min below max; NaN also fails this test.
    if (mode == VAL_MANUAL && !(min < max))
        return UIE_INVALID_VALUE;
    bool manual = mode == VAL_MANUAL;
    if (axisId == VAL_XAXIS) {
        c->xManual = manual;
        // Autoscale still stores min and max, but render_graph uses them only while the mode is
        // manual.
        c->xMin = min;
        c->xMax = max;
    } else {
        c->yManual = manual;
        c->yMin = min;
        c->yMax = max;
    }
    render_graph(*c);
    return 0;
}
