/*
 * Settles the window scale and full screen separately, each from the command line if given there,
 * else from the options, else from a default. Optionals carry "not said yet" from one source to
 * the next, so an option the command line overrides is not even checked.
 */
#include "engine/DisplayOptions.h"

#include <cmath>
#include <optional>

#include "core/Exception.h"
#include "state/State.h"

namespace {
// The 16 is spelt out here and must be kept equal to largestWindowScale.
const char* const rangeText = "a whole number from 1 to 16";

std::optional<int> ScaleFromText(const std::string& text) {
    // Two digits at most keep the value at 99 or below, so the sum cannot overflow. "07" gives 7,
    // while "016", "+4" and "17" are refused.
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > largestWindowScale) return std::nullopt;
    return value;
}

int ScaleFromArgument(const std::string& text) {
    const std::optional<int> scale = ScaleFromText(text);
    if (!scale)
        throw Exception("The window scale given with --scale must be " + std::string(rangeText) + ", not '" +
                            text + "'.",
                        "Invalid command line?");
    return *scale;
}

// Missing options and a missing key both give null, so the caller falls back to its default in
// either case.
const IStateObject* Option(const STable* options, const char* key) {
    if (!options) return nullptr;
    const auto found = options->GetChildren().find(key);
    return found == options->GetChildren().end() ? nullptr : found->second.get();
}

[[noreturn]] void ThrowOption(const char* key, const std::string& path, const std::string& what) {
    throw Exception(std::string(key) + " in " + path + " must be " + what + ".", "Invalid options file?");
}
} // namespace

DisplayChoice ReadDisplayChoice(const std::vector<std::string>& arguments, const STable* options,
                                const std::string& optionsPath) {
    std::optional<int> scale;
    std::optional<bool> fullScreen;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--fullscreen") {
            fullScreen = true;
        } else if (argument == "--scale") {
            if (i + 1 >= arguments.size())
                throw Exception("--scale must be followed by the window scale.", "Invalid command line?");
            // Stepping i past the value keeps it from being read as an argument itself. When the
            // scale is given twice, the later one wins.
            scale = ScaleFromArgument(arguments[++i]);
        } else if (argument.rfind("--scale=", 0) == 0) {
            scale = ScaleFromArgument(argument.substr(8));
        }
    }

    if (!scale) {
        if (const IStateObject* node = Option(options, "WindowScale")) {
            const auto* number = dynamic_cast<const NumberState*>(node);
            if (!number) ThrowOption("WindowScale", optionsPath, "a number, not a " + node->typeName);
            const double value = number->value;
            // The range test is negated so that NaN, which fails every comparison, is refused too.
            // 2.5 is refused because its floor is 2, and the cast below is then exact.
            if (!(value >= 1 && value <= largestWindowScale) || std::floor(value) != value)
                ThrowOption("WindowScale", optionsPath, rangeText);
            scale = static_cast<int>(value);
        }
    }
    if (!fullScreen) {
        if (const IStateObject* node = Option(options, "FullScreen")) {
            const auto* flag = dynamic_cast<const BooleanState*>(node);
            if (!flag) ThrowOption("FullScreen", optionsPath, "a boolean, not a " + node->typeName);
            fullScreen = flag->value;
        }
    }
    return {scale.value_or(1), fullScreen.value_or(false)};
}
