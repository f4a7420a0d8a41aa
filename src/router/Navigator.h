#pragma once

#include "router/RoutePage.h"

#include <vector>

namespace vellis {

// One stack of pages, bottom first. The router changes it; views only read it.
class Navigator {
public:
    explicit Navigator(NavigatorId id) : _id(id) {}

    NavigatorId id() const { return _id; }
    const std::vector<RoutePage>& pages() const { return _pages; }
    const RoutePage* top() const { return _pages.empty() ? nullptr : &_pages.back(); }
    bool isEmpty() const { return _pages.empty(); }
    bool canPop() const { return _pages.size() > 1; }

private:
    friend class AppRouter;
    NavigatorId _id;
    std::vector<RoutePage> _pages;
};

}  // namespace vellis
