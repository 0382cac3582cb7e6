// The dialog template of the contract cases (a caption and an OK button).
#pragma once

#define kContractDialog 100
