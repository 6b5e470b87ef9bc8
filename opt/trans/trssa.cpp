// The SSA services that the loops' reference lists read, when the
// Analyzer has registered none of its own (a Transformer run over tables
// built by hand): the Analyzer's, without the scalar flow test, so that
// every scalar definition is taken to carry its value into the next trip.
#include "opt/analyze/aniva.h"
#include "opt/dd/ddio.h"
#include "opt/trans/trlst.h"

void TrEnsureSsaServices() {
  if (DDSsa.GetText) return;
  IVARegisterDDServices();
  DDSsa.ScalarCarriesFlow = nullptr;
}
