#pragma once

#include "base/framework/Provider.h"

#include <memory>

class QWidget;

namespace vellis {

class ProviderContainer;

// The add sheet as the menu bar's New Note opens it: no notebook, no folder, no extra rows.
class AddSheet {
public:
    AddSheet() = default;
    explicit AddSheet(ProviderContainer& container) : _container(&container) {}
    virtual ~AddSheet() = default;
    virtual void show(QWidget* context);

private:
    ProviderContainer* _container = nullptr;
};

extern const Provider<AddSheet> addSheetProvider;

}  // namespace vellis
