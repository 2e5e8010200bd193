/*
 * Hands the arguments to the bridge and exits with its result.
 */
#include "bridge/MCPBridgeServer.h"

int main(int argc, char **argv)
{
    return MCPBridgeServer::runBridge(argc, argv);
}
