#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <memory>
#include <utility>

// What a handler's lookup found, or the result that ends the call when it found nothing:
//     auto document = MCPDesignTools::lookupDocument(call.arguments, *call.registry);
//     if (!document)
//         return document.failure();
template <typename T> class MCPLookup
{
public:
    MCPLookup(std::shared_ptr<T> found)
        : m_found(std::move(found))
    {
    }
    MCPLookup(MCPToolResult failure)
        : m_failure(std::move(failure))
    {
    }

    explicit operator bool() const { return m_found != nullptr; }
    [[nodiscard]] const std::shared_ptr<T> &value() const { return m_found; }
    T *operator->() const { return m_found.get(); }
    T &operator*() const { return *m_found; }
    [[nodiscard]] const MCPToolResult &failure() const { return m_failure; }

private:
    std::shared_ptr<T> m_found;
    MCPToolResult m_failure;
};
