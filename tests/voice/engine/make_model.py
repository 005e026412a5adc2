"""Writes a stand-in for the voice model with the same interface: inputs `input_ids` (int64,
[1, N]), `style` (float32, [1, 256]) and `speed` (float32, [1]); output `waveform` (float32),
the ids as floats, then the style row, then the speed, so a test reads back exactly what reached
the runtime."""
import sys

from onnx import TensorProto, checker, helper


def echo_model():
    flat = helper.make_tensor("flat", TensorProto.INT64, [1], [-1])
    nodes = [
        helper.make_node("Cast", ["input_ids"], ["ids_f"], to=TensorProto.FLOAT),
        helper.make_node("Reshape", ["ids_f", "flat"], ["ids_flat"]),
        helper.make_node("Reshape", ["style", "flat"], ["style_flat"]),
        helper.make_node("Concat", ["ids_flat", "style_flat", "speed"], ["waveform"], axis=0),
    ]
    graph = helper.make_graph(
        nodes,
        "echo",
        [
            helper.make_tensor_value_info("input_ids", TensorProto.INT64, [1, "n"]),
            helper.make_tensor_value_info("style", TensorProto.FLOAT, [1, 256]),
            helper.make_tensor_value_info("speed", TensorProto.FLOAT, [1]),
        ],
        [helper.make_tensor_value_info("waveform", TensorProto.FLOAT, ["m"])],
        initializer=[flat],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 7
    checker.check_model(model)
    return model


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(echo_model().SerializeToString())
