// Builds without a SIMD library have the scalar kernel only.
#include "solver/update_kernels.h"

namespace simeq::elimination {

VectorKernel vector_kernel() {
  return nullptr;
}

}  // namespace simeq::elimination
