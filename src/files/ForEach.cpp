#include "files/ForEach.h"

#include <allegro.h>

#include <exception>

namespace {

struct Collector {
    std::vector<std::string>* results;
    std::exception_ptr failure; // no exception may cross the library's C code
};

int Collect(const char* path, int, void* context) {
    auto* collector = static_cast<Collector*>(context);
    try {
        collector->results->emplace_back(path);
    } catch (const std::exception&) {
        collector->failure = std::current_exception();
        return 1; // stops the listing
    }
    return 0;
}

} // namespace

std::size_t ForEach::Search() {
    const std::size_t before = results.size();
    Collector collector{&results, nullptr};
    for_each_file_ex(pattern.c_str(), static_cast<int>(required), static_cast<int>(ignored), Collect,
                     &collector);
    if (collector.failure) std::rethrow_exception(collector.failure);
    return results.size() - before;
}
