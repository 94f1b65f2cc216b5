// Memory held outside Lua is reclaimed at the pace scripts throw it away: large throw-away
// bitmaps, and table nodes replaced in a state tree. Measured in resident memory, never in time.
#include <fstream>
#include <sstream>

#include "ScriptFixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOVIK_SANITIZED 1 // the sanitizer keeps freed memory in quarantine: sizes mean nothing
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIK_SANITIZED 1
#endif
#endif

namespace {

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return -1;
}

// Starts a new peak at the current resident size.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return static_cast<bool>(clear);
}

using Memory = ScriptFixture;

TEST_F(Memory, ThrowAwayBitmapsDoNotPileUp) {
#ifdef TOVIK_SANITIZED
    GTEST_SKIP() << "resident sizes are not meaningful under the address sanitizer";
#endif
    Ok("collectgarbage()");
    ASSERT_TRUE(ResetPeak());
    const double before = StatusMegabytes("VmRSS");
    Ok("for i = 1, 5000 do local b = Bitmap.Create(640, 480) end");
    const double peak = StatusMegabytes("VmHWM") - before;
    std::cout << "[ 5000 bitmaps of 640 x 480: peak " << peak << " MB above the " << before
              << " MB before ]\n";
    EXPECT_LT(peak, 100.0);
}

TEST_F(Memory, RewritingOptionsOrControlsStaysFlat) {
#ifdef TOVIK_SANITIZED
    GTEST_SKIP() << "resident sizes are not meaningful under the address sanitizer";
#endif
    // Without views, and with a view of each table (or control) read before it is replaced.
    const std::string rewrite =
        "for i = 1, N do Game.Options.Window = {Width = i, Height = 480, Full = false} end";
    const std::string viewed = "for i = 1, N do Game.Options.Window = {Width = i, Full = false} "
                               "local w = Game.Options.Window if w.Width ~= i then error('lost') end end";
    const std::string controls = "for i = 1, N do Game.Controls.Jump = Control.Create(0, i) "
                                 "if Game.Controls.Jump.Button ~= i then error('lost') end end";
    for (const std::string& loop : {rewrite, viewed, controls}) {
        SCOPED_TRACE(loop);
        Ok("N = 20000 " + loop + " collectgarbage()");
        const double warm = StatusMegabytes("VmRSS");
        Ok("N = 200000 " + loop + " collectgarbage()");
        const double after = StatusMegabytes("VmRSS");
        std::cout << "[ 200000 rewrites: " << warm << " MB -> " << after << " MB ]\n";
        EXPECT_LT(after - warm, 10.0);
    }
}

} // namespace
