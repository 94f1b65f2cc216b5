// tovik-data: the engine's state, map and tile sheet files as JSON and back, and a check that
// says what is wrong with a broken one. See the README's "Data files" section.
#include <cstdio>
#include <exception>
#include <string>

#include "Formats.h"
#include "Json.h"
#include "core/DataFile.h"
#include "core/Exception.h"
#include "core/Platform.h"

namespace {

const char* const usage =
    "usage: tovik-data dump FILE         print a state, map or tile sheet file as JSON\n"
    "       tovik-data build JSON OUT    write the file a JSON document describes\n"
    "       tovik-data check FILE        say whether the file is sound, and if not why\n";

// The whole file, or false with the reason on the standard error.
bool Slurp(const std::string& path, std::string& bytes) {
    std::FILE* file = core::OpenFile(path, "rb");
    if (!file) {
        std::fprintf(stderr, "%s: couldn't be opened.\n", path.c_str());
        return false;
    }
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) std::fprintf(stderr, "%s: couldn't be read.\n", path.c_str());
    return !failed;
}

// The problem line of a broken file, with what the engine makes of it.
std::string Describe(const std::string& path, const data::Scan& scan, const std::string& engine) {
    std::string line = path;
    if (scan.problem) {
        line += ": byte " + std::to_string(scan.problem->offset) + ": " + scan.problem->text;
        if (!engine.empty())
            line += " (the engine refuses it: \"" + engine + "\")";
        else if (scan.problem->refused)
            line += " (yet the engine loads it: please report this disagreement)";
    } else {
        line += ": the engine refuses it: \"" + engine + "\" (this tool found no fault: please report it)";
    }
    return line;
}

// 0 sound, 1 broken (with the line saying why in `verdict`), 2 unreadable; `scan` is filled.
int Examine(const std::string& path, data::Scan& scan, std::string& verdict) {
    std::string bytes;
    if (!Slurp(path, bytes)) return 2;
    scan = data::Read(bytes, data::Detect(bytes, path));
    const std::string engine = scan.kind == data::Kind::Unknown ? "" : data::EngineVerdict(scan.kind, path);
    if (!scan.problem && engine.empty()) return 0;
    verdict = Describe(path, scan, engine);
    return 1;
}

int Dump(const std::string& path) {
    data::Scan scan;
    std::string verdict;
    if (const int status = Examine(path, scan, verdict)) {
        if (status == 1)
            std::fprintf(stderr, "%s\n%s: not dumped: it is broken\n", verdict.c_str(), path.c_str());
        return status;
    }
    const std::string text = data::ToJson(scan);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int Check(const std::string& path) {
    data::Scan scan;
    std::string verdict;
    const int status = Examine(path, scan, verdict);
    // A sheet that loads may still send an animation to a tile it does not have.
    if (const auto* sheet = std::get_if<data::TileSheetFile>(&scan.file); status == 0 && sheet) {
        if (const auto problem = data::CheckTileReferences(*sheet)) {
            std::printf("%s: byte %llu: %s\n", path.c_str(), static_cast<unsigned long long>(problem->offset),
                        problem->text.c_str());
            return 1;
        }
    }
    if (status == 0) std::printf("%s: fine: %s\n", path.c_str(), data::Summary(scan).c_str());
    if (status == 1) std::printf("%s\n", verdict.c_str());
    return status;
}

int Build(const std::string& jsonPath, const std::string& out) {
    std::string text;
    if (!Slurp(jsonPath, text)) return 2;
    std::string bytes;
    try {
        bytes = data::FromJson(text);
    } catch (const json::Error& error) {
        std::fprintf(stderr, "%s: %s\n", jsonPath.c_str(), error.what());
        return 1;
    }
    DataFile file(out, DataFile::Write);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.File()) != bytes.size())
        throw Exception(out + " couldn't be written.", "Out of disk space? Invalid permissions?");
    file.Close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "dump" && argc == 3) return Dump(argv[2]);
        if (command == "check" && argc == 3) return Check(argv[2]);
        if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    } catch (const data::Beyond& limit) {
        std::fprintf(stderr, "%s: %s\n", argv[2], limit.what());
        return 2;
    } catch (const Exception& failure) {
        std::fprintf(stderr, "%s\n", failure.Message().c_str());
        return 2;
    }
    std::fputs(usage, stderr);
    return 2;
}
