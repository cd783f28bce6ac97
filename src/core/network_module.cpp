/*
 * Loads the network functions from libxinglan-network.so through its xinglan_network_module entry,
 * on first use.
 */
#include "core/network_module.h"

#include "core/lazy_library.h"

const NetworkModule* LoadNetworkModule(QString* error) {
    return LoadModule<NetworkModule>("libxinglan-network.so", "xinglan_network_module", error);
}
