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


def tone_model(samples_per_token=1600, hidden=1024, layers=8):
    """The same interface with work of a voice model's order: each id becomes a hidden vector
    shifted by the style, passes `layers` dense layers, and becomes `samples_per_token` samples
    of a tone scaled by the speed."""
    import numpy
    from onnx import numpy_helper

    rng = numpy.random.default_rng(7)

    def weights(name, *shape):
        scale = 1.0 / numpy.sqrt(shape[0])
        return numpy_helper.from_array(
            rng.uniform(-scale, scale, shape).astype(numpy.float32), name
        )

    column = helper.make_tensor("column", TensorProto.INT64, [2], [-1, 1])
    flat = helper.make_tensor("flat", TensorProto.INT64, [1], [-1])
    nodes = [
        helper.make_node("Cast", ["input_ids"], ["ids_f"], to=TensorProto.FLOAT),
        helper.make_node("Reshape", ["ids_f", "column"], ["ids_col"]),
        helper.make_node("MatMul", ["ids_col", "w_in"], ["embedded"]),
        helper.make_node("MatMul", ["style", "w_style"], ["styled"]),
        helper.make_node("Add", ["embedded", "styled"], ["h0"]),
    ]
    for i in range(layers):
        nodes.append(helper.make_node("MatMul", [f"h{i}", "w_hidden"], [f"m{i}"]))
        nodes.append(helper.make_node("Tanh", [f"m{i}"], [f"h{i + 1}"]))
    nodes += [
        helper.make_node("MatMul", [f"h{layers}", "w_out"], ["frames"]),
        helper.make_node("Sin", ["frames"], ["tones"]),
        helper.make_node("Reshape", ["tones", "flat"], ["tone"]),
        helper.make_node("Mul", ["tone", "speed"], ["waveform"]),
    ]
    graph = helper.make_graph(
        nodes,
        "tone",
        [
            helper.make_tensor_value_info("input_ids", TensorProto.INT64, [1, "n"]),
            helper.make_tensor_value_info("style", TensorProto.FLOAT, [1, 256]),
            helper.make_tensor_value_info("speed", TensorProto.FLOAT, [1]),
        ],
        [helper.make_tensor_value_info("waveform", TensorProto.FLOAT, ["m"])],
        initializer=[
            weights("w_in", 1, hidden),
            weights("w_style", 256, hidden),
            weights("w_hidden", hidden, hidden),
            weights("w_out", hidden, samples_per_token),
            column,
            flat,
        ],
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 7
    checker.check_model(model)
    return model


if __name__ == "__main__":
    # make_model.py OUT [--tone]
    model = tone_model() if "--tone" in sys.argv[2:] else echo_model()
    with open(sys.argv[1], "wb") as out:
        out.write(model.SerializeToString())
