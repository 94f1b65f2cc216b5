// Memory held outside Lua is reclaimed at the pace scripts throw it away: large throw-away
// bitmaps, and table nodes replaced in a state tree. Measured in resident memory, never in time.
#include <cstdlib>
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

// Small files that declare large pictures, and a large picture that is no font: each is refused
// while the process grows by far less than the picture would take.
const char* const declaringFiles = R"(
import io, struct, sys, zlib
from PIL import Image
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
# A progressive JPEG of 16 x 16 whose frame says 8192 x 8192.
out = io.BytesIO()
Image.new('RGB', (16, 16), (200, 30, 30)).save(out, 'JPEG', progressive=True, subsampling=0)
jpeg = bytearray(out.getvalue())
at = jpeg.index(b'\xff\xc2')
jpeg[at + 5:at + 9] = struct.pack('>HH', 8192, 8192)
open(folder + 'huge.jpg', 'wb').write(jpeg)
# A PNG of 16 x 16 whose header says 8192 x 8192.
out = io.BytesIO()
Image.new('RGBA', (16, 16), (0, 0, 0, 255)).save(out, 'PNG')
png = out.getvalue()
ihdr = bytearray(png[16:29])
ihdr[0:8] = struct.pack('>II', 8192, 8192)
open(folder + 'huge.png', 'wb').write(png[:8] + chunk(b'IHDR', bytes(ihdr)) + png[33:])
# A PNG of 16 x 16 with a text chunk that says it holds 1.2 GB.
open(folder + 'text.png', 'wb').write(png[:33] + struct.pack('>I', 1291845669) + b'tEXtTitle\0' + png[33:])
# A run-length BMP of 8192 x 8192 whose data codes a line, moves down one more and ends on the third.
palette = b''.join(bytes((i, i, i, 0)) for i in range(256))
data = b'\xff\x07' * 3 + b'\x00\x00' + b'\x00\x02\x09\x01' + b'\xff\x09' + b'\x00\x01'
offset = 14 + 40 + len(palette)
bmp = b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset)
bmp += struct.pack('<IiiHHIIiiII', 40, 8192, 8192, 1, 8, 1, len(data), 2835, 2835, 256, 0)
open(folder + 'huge.bmp', 'wb').write(bmp + palette + data)
# A real picture of 4096 x 4096 with no glyph box in it.
Image.new('RGB', (4096, 4096), (0, 0, 0)).save(folder + 'blank.png')
)";

TEST_F(Memory, DeclaredSizesAreCheckedBeforeTheirPixelsAreHeld) {
#ifdef TOVIK_SANITIZED
    GTEST_SKIP() << "resident sizes are not meaningful under the address sanitizer";
#endif
    WriteBytes(folder + "make.py", declaringFiles);
    ASSERT_EQ(std::system(("'" TOVIK_PYTHON "' '" + folder + "make.py' '" + folder + "'").c_str()), 0);
    const struct {
        const char* file;
        const char* reason;
    } declaring[] = {
        {"huge.jpg", "JPEG: the data ends early"},
        {"huge.png", "PNG: the pixels end early"},
        {"text.png", "PNG: the tEXt chunk ends past the end of the file"},
        {"huge.bmp", "BMP: the run-length data ends at line 3 of 8192"},
    };
    // 8192 x 8192 pixels take 256 MB at four bytes each.
    for (const auto& c : declaring)
        for (const char* create : {"Bitmap.Create", "Font.Create"}) {
            SCOPED_TRACE(std::string(create) + " " + c.file);
            Ok("collectgarbage()");
            ASSERT_TRUE(ResetPeak());
            const double before = StatusMegabytes("VmRSS");
            Error(std::string(create) + "('" + folder + c.file + "')");
            const double peak = StatusMegabytes("VmHWM") - before;
            EXPECT_LT(peak, 16.0);
            EXPECT_NE(LogText("Debug").find(folder + c.file + ": " + c.reason), std::string::npos);
        }
    // A font made of a picture holds its pixels once (64 MB here), not twice, before it finds
    // that there are no glyphs in it.
    Ok("collectgarbage()");
    ASSERT_TRUE(ResetPeak());
    const double before = StatusMegabytes("VmRSS");
    EXPECT_NE(Error("Font.Create('" + folder + "blank.png')").find("could not be loaded"), std::string::npos);
    const double peak = StatusMegabytes("VmHWM") - before;
    std::cout << "[ a 4096 x 4096 picture refused as a font: peak " << peak << " MB ]\n";
    EXPECT_GT(peak, 56.0);
    EXPECT_LT(peak, 96.0);
}

} // namespace
