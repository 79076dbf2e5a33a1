#pragma once
#include <set>
#include <string>
#include <vector>

#include "drives/BlockDeviceMap.h"
#include "platform/MountTable.h"

// The disks that hold the running system: those under the file systems mounted at
// /, /boot, /usr, /var and /home (and below /boot and /usr), and under every active
// swap area, and under the file behind every attached loop device (a live system
// running from a stick), followed down through stacked devices. None of them is ever listed,
// whatever its removable flag says.
std::set<std::string> DisksHoldingTheSystem(const cBlockDeviceMap& devices,
                                            const std::vector<platform::sMountEntry>& mounts);
