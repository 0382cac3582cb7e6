// The simulation's controls (arranging state, injecting failures, reading
// the call log) are for tests and for the simulation's own areas. Product
// code is compiled with SIM_PRODUCT_CODE, so reaching one is an error.
#pragma once

#ifdef SIM_PRODUCT_CODE
#error "product code includes a test-only control header of the simulation"
#endif
