#pragma once
// The control-panel parameters of each Digifly model: vario thresholds and
// tones, units, altimeter offsets, recorder, speed-to-fly, polars, waypoint
// and start rules, with the instrument's own Italian captions. The protocol
// fills its parameter list through this when it reads a panel.
class TDatosPanelGraviter;

// Group A for every model, then group B for models 0 (Graviter) and 1
// (Runner), then group C for model 0 only: 56, 44 and 20 rows.
void Rellena_Panel_Digifly(TDatosPanelGraviter& datos, int modelo);
