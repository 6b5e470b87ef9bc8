// Code transcription, the last pass of each run of the Transformer.
#pragma once
#include "opt/trans/trlst.h"

void trxTranscribe(TREE* tree, TREE_NODE* root);
