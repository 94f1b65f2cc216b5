// The controls file (XML): whatever loads is saved and loaded again with the same controls.
#include "input/Controls.h"
#include "FuzzSupport.h"
#include "core/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::ScratchPath(".xml");
    static const std::string copy = fuzz::ScratchPath(".copy.xml");
    fuzz::WriteFile(path, data, size);
    std::unique_ptr<Controls> controls;
    try {
        controls = LoadControls(path);
    } catch (const Exception&) {
        return 0;
    }
    SaveControls(*controls, copy);
    auto again = LoadControls(copy);
    if (again->Entries().size() != controls->Entries().size()) std::abort();
    return 0;
}
