// The list of elements a dialog is compiled from: copies of Dialog elements, in order.
#pragma once
#include <memory>
#include <vector>

#include "gui/Dialog.h"

namespace gui {

class DialogArray;

class DialogBuilder {
  public:
    DialogBuilder() = default;
    DialogBuilder(const DialogBuilder&) = delete;
    DialogBuilder& operator=(const DialogBuilder&) = delete;
    // Releases the elements last first.
    ~DialogBuilder();

    int Count() const { return static_cast<int>(elements.size()); }
    // Appends a copy of the element.
    void Add(const DIALOG& element);
    // Releases the element at the 0-based index; std::out_of_range("invalid vector<T> subscript")
    // outside the list.
    void Remove(long long index);
    // A runnable dialog of copies of the elements; the builder keeps its own.
    std::unique_ptr<DialogArray> Compile() const;

  private:
    std::vector<element::Owned> elements;
};

} // namespace gui
