/*
 * Holds the process-wide Services object, built on first use.
 */
#include "agent/MCPDesignTools+Services.h"

namespace MCPDesignTools {

Services &Services::shared()
{
    static Services services;
    return services;
}

} // namespace MCPDesignTools
