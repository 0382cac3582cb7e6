// The dialog template of the contract cases: a caption, a check box (1001),
// a text item (1002) and an OK button.
#pragma once

#define kContractDialog 100
