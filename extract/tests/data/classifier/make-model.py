#!/usr/bin/python3
"""Makes the tiny image classifier the tests load: it averages the red, green and blue of a
1x3x224x224 image and scores three labels from them, as logits. Run with Debian's
/usr/bin/python3 (python3-onnx, python3-numpy); model.onnx and labels.txt are committed."""
import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

# logit(label) = 20 * (mean of one colour) - 10: a mostly red image scores "Dog" high.
# Red scores "Dog", green "Sunset / Sunrise", blue "Golden retriever" (which means dog).
weights = np.eye(3, dtype=np.float32) * 20
bias = np.full((3,), -10.0, dtype=np.float32)

graph = helper.make_graph(
    [
        helper.make_node("GlobalAveragePool", ["image"], ["pooled"]),
        helper.make_node("Flatten", ["pooled"], ["flat"], axis=1),
        helper.make_node("Gemm", ["flat", "weights", "bias"], ["scores"]),
    ],
    "tiny-classifier",
    [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, 224, 224])],
    [helper.make_tensor_value_info("scores", TensorProto.FLOAT, [1, 3])],
    initializer=[numpy_helper.from_array(weights, "weights"), numpy_helper.from_array(bias, "bias")],
)
model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
model.ir_version = 6
onnx.checker.check_model(model)
onnx.save(model, "model.onnx")

with open("labels.txt", "w") as labels:
    labels.write("Dog\nSunset / Sunrise\nGolden retriever\tdog\n")
