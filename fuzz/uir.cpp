// The panel resource-file reader on arbitrary bytes: it must answer every input with a panel or
// an error naming a line of the input, never crash or run away.

#include "platform/ui/uir_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int control_cb(int, int, int, void *, int, int) { return 0; }
int panel_cb(int, int, void *, int, int) { return 0; }
int menu_cb(int, int, void *, int) { return 0; }

const UiCallbackEntry kTable[] = {{"button", control_cb}, {"panelCB", panel_cb}, {"pick", menu_cb}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    uir::Callbacks callbacks{kTable, 3};
    std::vector<int> ids;
    std::string error;
    int rc = uir::check_file(text, "fuzz.uir", callbacks, ids, error);
    if (rc != 0 && error.rfind("fuzz.uir:", 0) != 0)
        std::abort();  // every error names the file and a line
    for (int id : ids) {
        uir::PanelSpec panel_desc;
        if (uir::read_panel(text, "fuzz.uir", id, callbacks, panel_desc, error) != 0 || panel_desc.id != id)
            std::abort();  // a panel that checks must load
    }
    return 0;
}
