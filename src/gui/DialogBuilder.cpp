/*
 * Keeps an ordered list of deep-owned dialog elements and hands the whole list to a new
 * DialogArray on request, staying usable afterwards.
 */
#include "gui/DialogBuilder.h"

#include <stdexcept>

#include "gui/DialogArray.h"

namespace gui {

DialogBuilder::~DialogBuilder() {
    // Popped one by one because a vector's own destructor promises no last-first order.
    while (!elements.empty())
        elements.pop_back();
}

void DialogBuilder::Add(const DIALOG& element) {
    element::Owned copy = element::Copy(element);
    elements.push_back(std::move(copy));
}

void DialogBuilder::Remove(long long index) {
    if (index < 0 || index >= static_cast<long long>(elements.size()))
        throw std::out_of_range("invalid vector<T> subscript");
    elements.erase(elements.begin() + index);
}

std::unique_ptr<DialogArray> DialogBuilder::Compile() const {
    return std::make_unique<DialogArray>(elements);
}

} // namespace gui
